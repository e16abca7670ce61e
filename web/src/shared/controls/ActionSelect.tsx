import { ChevronDown } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { classNames } from "../classNames";

export interface ActionItem {
  value: string;
  label: string;
}

export interface ActionSelectProps {
  label: string;
  items: readonly ActionItem[];
  onSelect: (value: string) => void;
  disabled?: boolean;
  className?: string;
}

const SHOWN = "";

// A menu button built on a native drop-down; it always shows its label, so an item can be chosen twice.
// WebKit fires "change" only for an entry other than the last one it reported on that element, and putting
// the label back from script does not reset that; so every choice gets a fresh element.
export function ActionSelect({ label, items, onSelect, disabled, className }: ActionSelectProps) {
  const [choices, setChoices] = useState(0);
  const keepFocus = useRef(false);
  const select = useRef<HTMLSelectElement>(null);

  useEffect(() => {
    if (!keepFocus.current) return;
    keepFocus.current = false;
    select.current?.focus();
  }, [choices]);

  return (
    <span className={classNames("tolvo-action-select", className)}>
      <select
        key={choices}
        ref={select}
        aria-label={label}
        defaultValue={SHOWN}
        disabled={disabled}
        onChange={(event) => {
          const value = event.target.value;
          keepFocus.current = document.activeElement === event.target;
          setChoices((count) => count + 1);
          if (value !== SHOWN) onSelect(value);
        }}
      >
        <option value={SHOWN} disabled hidden>
          {label}
        </option>
        {items.map((item) => (
          <option key={item.value} value={item.value}>
            {item.label}
          </option>
        ))}
      </select>
      <ChevronDown className="tolvo-action-select-knob" size={14} aria-hidden="true" />
    </span>
  );
}

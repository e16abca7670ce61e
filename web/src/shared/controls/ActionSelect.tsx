import { ChevronDown } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { classNames } from "../classNames";

export interface ActionItem<T extends string = string> {
  value: T;
  label: string;
}

export interface ActionSelectProps<T extends string> {
  label: string;
  items: readonly ActionItem<T>[];
  onSelect: (value: T) => void;
  disabled?: boolean;
  className?: string;
}

const SHOWN = "";

// A menu button built on a native drop-down; it always shows its label, so an item can be chosen twice.
// WebKit fires "change" only for an entry other than the last one it reported on that element, and putting
// the label back from script does not reset that; so every choice gets a fresh element.
export function ActionSelect<T extends string>({ label, items, onSelect, disabled, className }: ActionSelectProps<T>) {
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
          const chosen = items.find((item) => item.value === event.target.value);
          keepFocus.current = document.activeElement === event.target;
          setChoices((count) => count + 1);
          if (chosen) onSelect(chosen.value);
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

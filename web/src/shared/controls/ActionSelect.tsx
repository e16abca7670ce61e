import { ChevronDown } from "lucide-react";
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
export function ActionSelect({ label, items, onSelect, disabled, className }: ActionSelectProps) {
  return (
    <span className={classNames("tolvo-action-select", className)}>
      <select
        aria-label={label}
        value={SHOWN}
        disabled={disabled}
        onChange={(event) => {
          const value = event.target.value;
          event.target.value = SHOWN;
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

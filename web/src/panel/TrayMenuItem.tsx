import type { ReactNode } from "react";

export interface TrayMenuItemProps {
  icon?: ReactNode;
  label: string;
  trailing?: ReactNode;
  disabled?: boolean;
  onSelect: () => void;
}

export function TrayMenuItem({ icon, label, trailing, disabled = false, onSelect }: TrayMenuItemProps) {
  return (
    <button type="button" className="tolvo-menu-item" disabled={disabled} onClick={onSelect}>
      {icon && <span className="panel-item-icon">{icon}</span>}
      <span className="panel-item-label">{label}</span>
      {trailing && <span className="panel-item-trailing">{trailing}</span>}
    </button>
  );
}

export interface SwitchProps {
  checked: boolean;
  label: string;
  onChange: (checked: boolean) => void;
}

export function Switch({ checked, label, onChange }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      data-checked={checked}
      className="tolvo-switch"
      onClick={() => onChange(!checked)}
    >
      <span className="tolvo-switch-knob" />
    </button>
  );
}

import type { ReactNode } from "react";

export interface SettingsRowProps {
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
}

export function SettingsRow({ title, description, children }: SettingsRowProps) {
  return (
    <div className="tolvo-settings-row">
      <div className="tolvo-settings-row-text tolvo-fit" data-fit="wrap">
        <div className="tolvo-settings-row-title">{title}</div>
        {description && <div className="tolvo-settings-row-description">{description}</div>}
      </div>
      <div className="tolvo-settings-row-control">{children}</div>
    </div>
  );
}

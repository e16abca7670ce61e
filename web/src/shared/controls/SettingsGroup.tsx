import type { ReactNode } from "react";
import { classNames } from "../classNames";

export interface SettingsGroupProps {
  title: ReactNode;
  footnote?: ReactNode;
  action?: ReactNode;
  fill?: boolean;
  maxHeight?: number;
  children?: ReactNode;
}

export function SettingsGroup({ title, footnote, action, fill, maxHeight, children }: SettingsGroupProps) {
  return (
    <section className={classNames("tolvo-group tolvo-settings-group", fill && "tolvo-settings-group-fill")}>
      <header className="tolvo-settings-group-header">
        <h2 className="tolvo-settings-group-title">{title}</h2>
        {action && <div className="tolvo-settings-group-action">{action}</div>}
      </header>
      <div
        className={classNames("tolvo-settings-group-content", (fill || maxHeight !== undefined) && "tolvo-scroll")}
        style={maxHeight !== undefined ? { maxHeight } : undefined}
      >
        {children}
      </div>
      {footnote && <footer className="tolvo-settings-group-footnote">{footnote}</footer>}
    </section>
  );
}

import type { ReactNode } from "react";
import { classNames } from "../../../shared/classNames";

export interface PanelSectionProps {
  title: ReactNode;
  sub?: ReactNode;
  // Fill mode takes the column's free height.
  fill?: boolean;
  label?: string;
  className?: string;
  children: ReactNode;
}

export function PanelSection({ title, sub, fill = false, label, className, children }: PanelSectionProps) {
  return (
    <section className={classNames("tolvo-panel-section", fill && "tolvo-panel-section-fill", className)} aria-label={label}>
      <header className="tolvo-panel-section-head">
        <h2 className="tolvo-panel-section-title">{title}</h2>
        {sub !== undefined && sub !== null && <p className="tolvo-panel-section-sub" data-test="section-sub">{sub}</p>}
      </header>
      {children}
    </section>
  );
}

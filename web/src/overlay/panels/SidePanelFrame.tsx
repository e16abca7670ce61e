import { ChevronLeft } from "lucide-react";
import type { ReactNode } from "react";
import { KeyHint } from "../KeyHint";

export interface SidePanelFrameProps {
  icon: ReactNode;
  title: string;
  badge?: string | null;
  hintKey: string;
  onBack: () => void;
  children: ReactNode;
}

export function SidePanelFrame({ icon, title, badge, hintKey, onBack, children }: SidePanelFrameProps) {
  return (
    <section className="tolvo-widget ov-side-panel" aria-label={title} data-window-shape>
      <header className="ov-side-header tolvo-divider">
        <span className="ov-side-icon">{icon}</span>
        <h2 className="ov-side-title">{title}</h2>
        {badge && <span className="ov-side-badge">{badge}</span>}
        <button type="button" className="ov-back" onClick={onBack}>
          <ChevronLeft size={14} aria-hidden="true" />
          Back
          <KeyHint>{hintKey}</KeyHint>
        </button>
      </header>
      {children}
    </section>
  );
}

// The toast stack's moving parts. Their entries, moves and exits are the stylesheet's (toasts.css), not the
// animation library's: a mod call raises a card every few seconds over a shift, and script-driven frames for
// each of them cost the main window's web process a steady share of a core and kept memory per card.
import { usePresence } from "motion/react";
import { useEffect, useRef, type CSSProperties, type ReactNode } from "react";
import type { CardPlace } from "./toastStack";

// How long each part's exit lasts: the stylesheet plays it for this long (--tolvo-exit), and the part goes
// once it has ended.
const CARD_EXIT_MS = 160;
const SUMMARY_EXIT_MS = 120;

function exitLength(exitMs: number): CSSProperties {
  return { "--tolvo-exit": `${exitMs}ms` } as CSSProperties;
}

// Whether the part is still in the stack; once it is not, it stays for its exit and then goes.
function useLeaving(exitMs: number): boolean {
  const [present, safeToRemove] = usePresence();
  const remove = useRef(safeToRemove);
  useEffect(() => {
    remove.current = safeToRemove;
  });
  useEffect(() => {
    if (present) return;
    const timer = setTimeout(() => remove.current?.(), exitMs);
    return () => clearTimeout(timer);
  }, [present, exitMs]);
  return !present;
}

export function StackLayer({ place, zIndex, children }: { place: CardPlace; zIndex: number; children: ReactNode }) {
  const leaving = useLeaving(CARD_EXIT_MS);
  return (
    <div
      className="tolvo-toast-layer"
      data-test="toast-layer"
      data-depth={place.depth}
      data-leaving={leaving || undefined}
      style={{
        ...exitLength(CARD_EXIT_MS),
        zIndex,
        pointerEvents: place.interactive ? "auto" : "none",
        translate: `0 ${place.y}px`,
        scale: String(place.scale),
        opacity: place.opacity,
      }}
    >
      {children}
    </div>
  );
}

export function StackSummary({ bottom, text, onClear }: { bottom: number; text: string; onClear: () => void }) {
  const leaving = useLeaving(SUMMARY_EXIT_MS);
  return (
    <div className="tolvo-toast-summary" data-test="toast-summary" data-leaving={leaving || undefined} style={{ ...exitLength(SUMMARY_EXIT_MS), bottom }}>
      <span>{text}</span>
      <button type="button" className="tolvo-toast-clear" onClick={onClear}>
        Clear all
      </button>
    </div>
  );
}

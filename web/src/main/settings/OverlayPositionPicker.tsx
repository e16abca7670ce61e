// A preview of the screen with the seven places the overlay card can sit; the chosen one holds a miniature card.
import { useState } from "react";
import type { DisplayInfo, OverlayPosition } from "../../shared/nativeRecords";
import { ANCHORS, anchorLabel, cardBox, previewScreen } from "./pickerGeometry";

interface OverlayPositionPickerProps {
  value: string;
  screen: DisplayInfo | null;
  onChange: (position: OverlayPosition) => void;
}

export function OverlayPositionPicker({ value, screen, onChange }: OverlayPositionPickerProps) {
  const [named, setNamed] = useState<string | null>(null);
  const preview = previewScreen(screen);
  return (
    <div className="tolvo-picker">
      <div
        role="radiogroup"
        aria-label="Overlay position"
        className="tolvo-picker-screen"
        style={{ aspectRatio: String(preview.ratio) }}
        onPointerLeave={() => setNamed(null)}
      >
        {ANCHORS.map((anchor) => {
          const box = cardBox(anchor.value, preview);
          const chosen = anchor.value === value;
          return (
            <button
              key={anchor.value}
              type="button"
              role="radio"
              aria-checked={chosen}
              aria-label={anchor.label}
              data-chosen={chosen}
              className="tolvo-picker-anchor"
              style={{ left: `${box.left}%`, top: `${box.top}%`, width: `${box.width}%`, height: `${box.height}%` }}
              onClick={() => onChange(anchor.value)}
              onPointerEnter={() => setNamed(anchor.value)}
              onFocus={() => setNamed(anchor.value)}
              onBlur={() => setNamed(null)}
            >
              {chosen && (
                <span className="tolvo-picker-card" aria-hidden>
                  <span className="tolvo-picker-card-avatar" />
                  <span className="tolvo-picker-card-lines">
                    <span />
                    <span />
                  </span>
                </span>
              )}
            </button>
          );
        })}
      </div>
      <div className="tolvo-picker-caption">
        <span>{anchorLabel(named ?? value)}</span>
        {screen && (
          <span className="tolvo-picker-size">
            Your {screen.bounds.width} × {screen.bounds.height} screen
          </span>
        )}
      </div>
    </div>
  );
}

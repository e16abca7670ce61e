// Dragging the window by the card: a primary-button press anywhere but on a control.
import { getCurrentWindow } from "@shell";
import type { MouseEvent } from "react";

const NO_DRAG = 'button, a, input, textarea, select, [role="menuitem"], [data-no-drag]';

export function startWindowDrag(event: MouseEvent): void {
  if (event.buttons !== 1) return;
  const target = event.target as Element | null;
  if (target?.closest?.(NO_DRAG)) return;
  try {
    getCurrentWindow().startDragging().catch(() => undefined);
  } catch {
    // outside the shell there is no window to drag
  }
}

// Tells the back end how tall the row is and which side panels it holds, so it sizes the window.
import { useEffect, type RefObject } from "react";
import { layoutHeight } from "../shared/layoutHeight";
import { NativeCommands } from "../shared/nativeCommands";
import { nextSizeReport, type SizeReport } from "./cardState";

export const PANEL_SELECTOR = { left: '[data-panel="create"]', right: '[data-panel="logs"]' } as const;

export function useOverlaySizeReport(row: RefObject<HTMLElement | null>, generation: number): void {
  useEffect(() => {
    const element = row.current;
    if (!element) return;
    let last: SizeReport | null = null;
    const measure = () => {
      const report = nextSizeReport(
        last,
        layoutHeight(element),
        element.querySelector(PANEL_SELECTOR.left) !== null,
        element.querySelector(PANEL_SELECTOR.right) !== null,
      );
      if (report === null) return;
      last = report;
      NativeCommands.resizeOverlay(report.height, report.left, report.right).catch(() => undefined);
    };
    const sizes = new ResizeObserver(measure);
    sizes.observe(element);
    // A panel that comes or goes changes the width too, but its presence is what counts.
    const children = new MutationObserver(measure);
    children.observe(element, { childList: true });
    measure();
    return () => {
      sizes.disconnect();
      children.disconnect();
    };
  }, [row, generation]);
}

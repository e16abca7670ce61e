// Where the overlay card sits in the position picker's preview of the screen, in percent of the preview.
import type { DisplayInfo, OverlayPosition } from "../../shared/nativeRecords";

const CARD_WIDTH = 400;
const CARD_HEIGHT = 96;
const MARGIN = 4;
const MIN_CARD_PERCENT = 26;

export interface PreviewScreen {
  /** Logical size the preview is drawn for. */
  width: number;
  height: number;
  /** The preview box's aspect ratio (width / height). */
  ratio: number;
}

export interface CardBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

// The primary display, else the first, else none.
export const pickerDisplay = (displays: readonly DisplayInfo[]): DisplayInfo | null => displays.find((display) => display.isPrimary) ?? displays[0] ?? null;

export function previewScreen(display: DisplayInfo | null): PreviewScreen {
  const scale = display && display.scaleFactor > 0 ? display.scaleFactor : 1;
  const width = display && display.bounds.width / scale > 0 ? display.bounds.width / scale : 1920;
  const height = display && display.bounds.height / scale > 0 ? display.bounds.height / scale : 1080;
  return { width, height, ratio: Math.min(2.4, Math.max(1.25, width / height)) };
}

export function cardBox(position: string, screen: PreviewScreen): CardBox {
  const r = screen.ratio;
  const width = Math.max((CARD_WIDTH / screen.width) * 100, MIN_CARD_PERCENT);
  const height = (width * r * CARD_HEIGHT) / CARD_WIDTH;
  const left = position.endsWith("Left") ? MARGIN : position.endsWith("Right") ? 100 - width - MARGIN : (100 - width) / 2;
  const top = position.startsWith("top") ? MARGIN * r : position.startsWith("bottom") ? 100 - height - MARGIN * r : (100 - height) / 2;
  return { left, top, width, height };
}

export const ANCHORS: readonly { value: OverlayPosition; label: string }[] = [
  { value: "topLeft", label: "Top Left" },
  { value: "topCenter", label: "Top Centre" },
  { value: "topRight", label: "Top Right" },
  { value: "center", label: "Centre" },
  { value: "bottomLeft", label: "Bottom Left" },
  { value: "bottomCenter", label: "Bottom Centre" },
  { value: "bottomRight", label: "Bottom Right" },
];

export const anchorLabel = (value: string): string => ANCHORS.find((anchor) => anchor.value === value)?.label ?? value;

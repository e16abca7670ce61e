// What the map draws: the view box, the marker size and the image address.
import { webOrigin } from "../../../config/build";
import type { MapData } from "../../../api/records";
import { FOCUS_VIEW, WORLD_SIZE, type Frame, type Point } from "./geometry";

export interface MapView {
  box: Frame;
  // "meet" fits the whole view into the element; "slice" covers the element and crops.
  fit: "meet" | "slice";
}

export function mapView(frame: Frame | null, focus: Point | null): MapView {
  if (frame) return { box: frame, fit: "meet" };
  if (focus) return { box: { x: focus[0] - FOCUS_VIEW / 2, y: focus[1] - FOCUS_VIEW / 2, width: FOCUS_VIEW, height: FOCUS_VIEW }, fit: "slice" };
  return { box: { x: 0, y: 0, width: WORLD_SIZE, height: WORLD_SIZE }, fit: "slice" };
}

export const viewSize = (view: MapView): number => Math.max(view.box.width, view.box.height);

// Markers keep their size relative to the view: one sixtieth of it, more when focused.
export const markerRadius = (view: MapView, focused: boolean): number => ((focused ? 8 : 5) * viewSize(view)) / 300;

export function seasonImage(map: MapData): string | null {
  const images = map.images[map.season];
  return (map.postals ? images?.postals : images?.blank) ?? null;
}

export const IMAGE_WIDTH = 2048;
export const IMAGE_QUALITY = 80;

export const resizedImageUrl = (url: string): string =>
  `${webOrigin.replace(/\/+$/, "")}/_next/image?url=${encodeURIComponent(url)}&w=${IMAGE_WIDTH}&q=${IMAGE_QUALITY}`;

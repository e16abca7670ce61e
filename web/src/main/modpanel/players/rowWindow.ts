// Which rows of a long list of equal rows to draw, and the space that stands in for the others.

// Rows `start` up to, not including, `end`.
export interface RowWindow {
  start: number;
  end: number;
}

// The part of the list in view, in pixels from the list's top edge; either end may lie outside the list.
export interface ListView {
  top: number;
  bottom: number;
}

// Before the first measure there is no row height to place rows by; this many fill any window once.
export const FIRST_ROWS = 40;

// The rows in view and a screenful either side, so scrolling finds rows already drawn. `pitch` is the
// distance from one row's top to the next one's: a row's height plus the list's gap. At least one row is
// drawn whatever the view, which keeps a row to measure.
export function rowWindow(count: number, pitch: number, view: ListView): RowWindow {
  if (count === 0) return { start: 0, end: 0 };
  if (!(pitch > 0)) return { start: 0, end: Math.min(count, FIRST_ROWS) };
  const overscan = Math.max(view.bottom - view.top, pitch);
  const start = clamp(Math.floor((view.top - overscan) / pitch), 0, count - 1);
  const end = clamp(Math.ceil((view.bottom + overscan) / pitch), start + 1, count);
  return { start, end };
}

export interface PlacedRow {
  index: number;
  // The height of the undrawn rows between this row and the drawn one before it (or the list's top).
  skippedBefore: number;
}

export interface RowLayout {
  rows: PlacedRow[];
  // The height of the undrawn rows after the last drawn one.
  skippedAfter: number;
}

// The window's rows, plus the focused row and its neighbours wherever they are (so Tab and Shift+Tab find the
// next row), each placed where the whole list would have it.
export function placeRows(count: number, pitch: number, window: RowWindow, focused: number | null): RowLayout {
  const drawn = new Set<number>();
  for (let index = window.start; index < Math.min(window.end, count); index += 1) drawn.add(index);
  if (focused !== null && focused >= 0 && focused < count) {
    for (let index = Math.max(focused - 1, 0); index <= Math.min(focused + 1, count - 1); index += 1) drawn.add(index);
  }
  let previous = -1;
  const rows = [...drawn]
    .sort((a, b) => a - b)
    .map((index) => {
      const row = { index, skippedBefore: (index - previous - 1) * pitch };
      previous = index;
      return row;
    });
  return { rows, skippedAfter: (count - 1 - previous) * pitch };
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

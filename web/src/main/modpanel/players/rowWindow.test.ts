import { describe, expect, it } from "vitest";
import { FIRST_ROWS, placeRows, rowWindow, type ListView, type RowWindow } from "./rowWindow";

const PITCH = 50;

describe("rowWindow", () => {
  it.each<[string, number, number, ListView, RowWindow]>([
    ["an empty list", 0, PITCH, { top: 0, bottom: 500 }, { start: 0, end: 0 }],
    ["no row measured yet", 2000, 0, { top: 0, bottom: 500 }, { start: 0, end: FIRST_ROWS }],
    ["no row measured yet, a short list", 10, 0, { top: 0, bottom: 500 }, { start: 0, end: 10 }],
    ["a list shorter than the view", 5, PITCH, { top: 0, bottom: 500 }, { start: 0, end: 5 }],
    ["at the top", 2000, PITCH, { top: 0, bottom: 500 }, { start: 0, end: 20 }],
    ["scrolled to the middle", 2000, PITCH, { top: 50_000, bottom: 50_500 }, { start: 990, end: 1020 }],
    ["scrolled between rows", 2000, PITCH, { top: 50_025, bottom: 50_525 }, { start: 990, end: 1021 }],
    ["at the bottom", 2000, PITCH, { top: 99_500, bottom: 100_000 }, { start: 1980, end: 2000 }],
    ["the list starting below the view", 2000, PITCH, { top: -800, bottom: -300 }, { start: 0, end: 4 }],
    ["the list far below the view", 2000, PITCH, { top: -5000, bottom: -4500 }, { start: 0, end: 1 }],
    ["a view smaller than a row", 2000, PITCH, { top: 1010, bottom: 1030 }, { start: 19, end: 22 }],
    ["the list shrunk under the scroll position", 3, PITCH, { top: 50_000, bottom: 50_500 }, { start: 2, end: 3 }],
  ])("draws the rows for %s", (_, count, pitch, view, expected) => {
    expect(rowWindow(count, pitch, view)).toEqual(expected);
  });
});

describe("placeRows", () => {
  // [index, skippedBefore] of every drawn row, then skippedAfter.
  it.each<[string, RowWindow, number | null, [number, number][], number]>([
    ["the top rows", { start: 0, end: 3 }, null, [[0, 0], [1, 0], [2, 0]], 350],
    ["rows in the middle", { start: 4, end: 6 }, null, [[4, 200], [5, 0]], 200],
    ["a focused row above the window, with its neighbours", { start: 6, end: 8 }, 1, [[0, 0], [1, 0], [2, 0], [6, 150], [7, 0]], 100],
    ["a focused row below the window, with its neighbours", { start: 0, end: 2 }, 6, [[0, 0], [1, 0], [5, 150], [6, 0], [7, 0]], 100],
    ["a focused last row next to the window", { start: 6, end: 8 }, 9, [[6, 300], [7, 0], [8, 0], [9, 0]], 0],
    ["a focused row inside the window, once", { start: 2, end: 4 }, 3, [[2, 100], [3, 0], [4, 0]], 250],
    ["a focused row no longer listed", { start: 2, end: 4 }, -1, [[2, 100], [3, 0]], 300],
    ["a window measured for a longer list", { start: 8, end: 12 }, 11, [[8, 400], [9, 0]], 0],
  ])("places %s where the whole list has them", (_, window, kept, rows, after) => {
    const layout = placeRows(10, PITCH, window, kept);
    expect(layout.rows.map((row) => [row.index, row.skippedBefore])).toEqual(rows);
    expect(layout.skippedAfter).toBe(after);
  });
});

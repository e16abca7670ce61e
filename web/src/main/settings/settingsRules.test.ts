import { describe, expect, it } from "vitest";
import type { DisplayInfo, Settings } from "../../shared/nativeRecords";
import { dismissOptions } from "./dismissOptions";
import { cardBox, pickerDisplay, previewScreen } from "./pickerGeometry";
import { patchedSettings } from "./settingsPatch";

const display = (width: number, height: number, scaleFactor = 1, isPrimary = true): DisplayInfo => ({
  id: width,
  bounds: { x: 0, y: 0, width, height },
  scaleFactor,
  isPrimary,
});

describe("the position picker's geometry", () => {
  it.each([
    ["no display", null, 1920, 16 / 9, 26],
    ["1280 × 1024 (ratio clamped up)", display(1280, 1024), 1280, 1.25, 31.25],
    ["3440 × 1440", display(3440, 1440), 3440, 3440 / 1440, 26],
    ["1440 × 900", display(1440, 900), 1440, 1.6, 27.78],
    ["2560 × 1440", display(2560, 1440), 2560, 16 / 9, 26],
    ["2880 × 1800 at scale 2 (1440 × 900 logical)", display(2880, 1800, 2), 1440, 1.6, 27.78],
    ["5000 × 1000 (ratio clamped down)", display(5000, 1000), 5000, 2.4, 26],
    ["a display reporting no scale", display(1440, 900, 0), 1440, 1.6, 27.78],
  ])("%s", (_name, screen, width, ratio, cardWidth) => {
    const preview = previewScreen(screen);
    expect(preview.width).toBe(width);
    expect(preview.ratio).toBeCloseTo(ratio, 3);
    expect(cardBox("center", preview).width).toBeCloseTo(cardWidth, 2);
  });

  it("gives the ratio of a 3440 × 1440 screen and places the anchors inside the margins", () => {
    const preview = previewScreen(display(3440, 1440));
    expect(Number(preview.ratio.toFixed(3))).toBe(2.389);
    const h = (26 * preview.ratio * 96) / 400;
    expect(cardBox("topLeft", preview)).toEqual({ left: 4, top: 4 * preview.ratio, width: 26, height: h });
    expect(cardBox("bottomRight", preview).left).toBeCloseTo(70);
    expect(cardBox("bottomRight", preview).top).toBeCloseTo(100 - h - 4 * preview.ratio);
    expect(cardBox("topCenter", preview).left).toBeCloseTo(37);
    expect(cardBox("center", preview).top).toBeCloseTo((100 - h) / 2);
  });

  it("uses the primary display, else the first", () => {
    const first = display(1000, 800, 1, false);
    const primary = display(2000, 1000, 1, true);
    expect(pickerDisplay([first, primary])).toBe(primary);
    expect(pickerDisplay([first])).toBe(first);
    expect(pickerDisplay([])).toBeNull();
  });
});

describe("the choices of Hide result after", () => {
  it.each([
    [6000, ["Never", "3 seconds", "6 seconds", "10 seconds", "30 seconds"]],
    [0, ["Never", "3 seconds", "6 seconds", "10 seconds", "30 seconds"]],
    [1500, ["Never", "1.5 seconds", "3 seconds", "6 seconds", "10 seconds", "30 seconds"]],
    [20000, ["Never", "3 seconds", "6 seconds", "10 seconds", "20 seconds", "30 seconds"]],
  ])("with %i ms stored", (stored, labels) => {
    const options = dismissOptions(stored);
    expect(options.map((option) => option.label)).toEqual(labels);
    expect(options.some((option) => option.value === String(stored))).toBe(true);
  });
});

it("lays a patch over the shown behaviour and sends the capture part unchanged", () => {
  const settings = { capture: { width: 1, height: 2, displayId: 3 }, behaviour: { dingVolume: 60, keepHistory: true } } as unknown as Settings;
  expect(patchedSettings(settings, { keepHistory: false })).toEqual({
    capture: { width: 1, height: 2, displayId: 3 },
    behaviour: { dingVolume: 60, keepHistory: false },
  });
});

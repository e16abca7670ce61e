import { describe, expect, it } from "vitest";
import { menuPlace } from "./selectMenuPlace";
import { formatAccountAge, formatAgo } from "./timeTexts";

const NOW = Date.UTC(2026, 5, 15, 12, 0, 0);
const DAY = 86_400_000;

describe("formatAgo", () => {
  it.each([
    [NOW / 1000 + 30, "just now"],
    [NOW / 1000 - 59, "just now"],
    [NOW / 1000 - 3599, "59m ago"],
    [NOW / 1000 - 3600, "1h ago"],
    [NOW / 1000 - 86400, "1d ago"],
    [NOW / 1000 - 13 * 86400, "1w ago"],
    [NOW / 1000 - 20 * 86400, "2w ago"],
  ])("of %s gives %s", (instant, text) => {
    expect(formatAgo(instant, NOW)).toBe(text);
  });
});

describe("formatAccountAge", () => {
  const ago = (ms: number) => new Date(NOW - ms).toISOString();
  it.each([
    [ago(44 * DAY), "44 days"],
    [ago(45 * DAY), "1 month"],
    [ago(730 * DAY), "23 months"],
    [ago(731 * DAY), "2 years"],
    [ago(DAY), "1 day"],
    [ago(3_600_000), "today"],
    [new Date(NOW + 2 * DAY).toISOString(), undefined],
    ["not a date", undefined],
    [null, undefined],
  ])("of %s gives %s", (date, text) => {
    expect(formatAccountAge(date, NOW)).toBe(text);
  });
});

describe("menuPlace", () => {
  const trigger = (top: number) => ({ top, bottom: top + 36, right: 300, width: 160 });
  it("opens below unless it would pass the bottom edge and the space above is larger", () => {
    expect(menuPlace(trigger(100), 4, 800, 600)).toEqual({ top: 142, right: 500, minWidth: 160, above: false });
    expect(menuPlace(trigger(500), 4, 800, 600)).toMatchObject({ top: 500 - 6 - 138, above: true });
    expect(menuPlace(trigger(120), 4, 800, 280)).toMatchObject({ top: 162, above: false });
  });
});

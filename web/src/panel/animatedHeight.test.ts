import { describe, expect, it } from "vitest";
import { MENU_MAX_HEIGHT, MENU_MIN_HEIGHT, heightTarget, panelWindowHeight } from "./animatedHeight";

describe("the tray menu's height", () => {
  it.each([
    ["the two items", 68, 88],
    ["a fraction rounds up", 67.2, 88],
    ["too small", 12, 60],
    ["too tall", 900, 580],
  ])("%s", (_name, rendered, reported) => {
    expect(panelWindowHeight(heightTarget(rendered, MENU_MIN_HEIGHT, MENU_MAX_HEIGHT))).toBe(reported);
  });
});

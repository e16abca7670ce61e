import { describe, expect, it } from "vitest";
import {
  CLOSED_PANELS,
  cardKeyAction,
  discordStatusFor,
  effectivePanels,
  errorText,
  nextSizeReport,
  replyStatus,
  togglePanel,
  type KeyContext,
} from "./cardState";
import { keyLike, type Modifiers } from "./keys.fixture";

const field = document.createElement("input");
const area = document.createElement("textarea");
const select = document.createElement("select");
const plain = document.createElement("div");
const key = (name: string, target: EventTarget = plain, modifiers: Modifiers = {}) => keyLike(name, target, modifiers);
const ready: KeyContext = { anyPanelOpen: false, hasResult: true, hasServer: true };

describe("card keys", () => {
  it.each([
    ["P toggles the create panel", key("p"), ready, "toggleCreate"],
    ["Shift does not matter", key("L"), ready, "toggleLogs"],
    ["D runs the Discord check", key("d"), ready, "checkDiscord"],
    ["other letters do nothing", key("x"), ready, null],
    ["no letters without a result", key("p"), { ...ready, hasResult: false }, null],
    ["no letters without a server", key("l"), { ...ready, hasServer: false }, null],
    ["letters typed into a field stay there", key("p", field), ready, null],
    ["also in a text area", key("d", area), ready, null],
    ["and in a select", key("l", select), ready, null],
    ["Control+P is not P", key("p", plain, { ctrlKey: true }), ready, null],
    ["Alt+L is not L", key("l", plain, { altKey: true }), ready, null],
    ["Escape dismisses", key("Escape"), ready, "dismiss"],
    ["Escape closes open panels first", key("Escape"), { ...ready, anyPanelOpen: true }, "closePanels"],
    ["Escape acts inside a field", key("Escape", field), { ...ready, anyPanelOpen: true }, "closePanels"],
    ["Escape dismisses even without a result", key("Escape"), { anyPanelOpen: false, hasResult: false, hasServer: false }, "dismiss"],
  ] as const)("%s", (_name, event, context, expected) => {
    expect(cardKeyAction(event, context)).toBe(expected);
  });
});

describe("panels", () => {
  it("belong to one name and need a server", () => {
    const open = { create: true, logs: false, for: "Ana" };
    expect(effectivePanels(open, "Ana", "100")).toBe(open);
    expect(effectivePanels(open, "Bo", "100")).toEqual(CLOSED_PANELS);
    expect(effectivePanels(open, "Ana", null)).toEqual(CLOSED_PANELS);
    expect(effectivePanels(open, null, "100")).toEqual(CLOSED_PANELS);
  });

  it("toggle one side, starting afresh for a new name", () => {
    const both = togglePanel(togglePanel(CLOSED_PANELS, "create", "Ana"), "logs", "Ana");
    expect(both).toEqual({ create: true, logs: true, for: "Ana" });
    expect(togglePanel(both, "create", "Ana")).toEqual({ create: false, logs: true, for: "Ana" });
    expect(togglePanel(both, "logs", "Bo")).toEqual({ create: false, logs: true, for: "Bo" });
  });
});

describe("error text", () => {
  it.each([
    ["No username found near the cursor.", "No username found near the cursor. Move your cursor closer to the name and press the key again."],
    ["No username found", "No username found. Move your cursor closer to the name and press the key again."],
    ["  Screen capture failed.  ", "Screen capture failed. Move your cursor closer to the name and press the key again."],
  ])("%s", (message, expected) => {
    expect(errorText(message)).toBe(expected);
    expect(errorText(message)).not.toContain("..");
  });
});

describe("size reports", () => {
  it("send only changes, never a zero height, and round the height up", () => {
    expect(nextSizeReport(null, 0, false, false)).toBeNull();
    const first = nextSizeReport(null, 111.2, false, false);
    expect(first).toEqual({ height: 112, left: false, right: false });
    expect(nextSizeReport(first, 111.9, false, false)).toBeNull();
    expect(nextSizeReport(first, 111.9, true, false)).toEqual({ height: 112, left: true, right: false });
    expect(nextSizeReport(first, 240, false, false)).toEqual({ height: 240, left: false, right: false });
  });
});

describe("Discord replies", () => {
  it.each([
    [[{ status: "in_server" }], "in_server"],
    [[{ status: "not_in_server" }, { status: "in_server" }], "not_in_server"],
    [[], "not_linked"],
    [[{ status: "something new" }], "failed"],
  ])("%j reads %s", (players, expected) => {
    expect(replyStatus(players)).toBe(expected);
  });

  it("show only for the name they were asked for", () => {
    expect(discordStatusFor({ for: "Ana", status: "in_server" }, "Ana")).toBe("in_server");
    expect(discordStatusFor({ for: "Ana", status: "in_server" }, "Bo")).toBeNull();
    expect(discordStatusFor(null, "Ana")).toBeNull();
  });
});

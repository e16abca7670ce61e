import { describe, expect, it } from "vitest";
import { punishmentTone } from "../../api/display";
import { syntheticApiError } from "../../api/apiError";
import { keyLike as key } from "../keys.fixture";
import { createErrorText, digitTypeIndex, offeredTypes, punishmentTypeIcon, typeHint } from "./createLog";

const types = (n: number) => Array.from({ length: n }, (_, i) => ({ name: `Type ${i + 1}` }));

describe("the type step", () => {
  it.each([
    ["twelve types offer nine", null, types(12), "Press 1-9 to select type"],
    ["three types", null, types(3), "Press 1-3 to select type"],
    ["none to offer", null, [], "You can't log punishments in this server."],
    ["still loading", null, null, "Loading types…"],
    ["a load error wins over cached types", "Tolvo could not be reached", types(3), "Tolvo could not be reached"],
  ])("hint: %s", (_name, error, list, expected) => {
    expect(typeHint(error, list)).toBe(expected);
  });

  it("offers the first nine", () => {
    expect(offeredTypes(types(12)).map((type) => type.name)).toEqual(types(9).map((type) => type.name));
  });

  it.each([
    ["9 of 9 offered picks the ninth", key("9"), 9, 8],
    ["1 picks the first", key("1"), 3, 0],
    ["0 does nothing", key("0"), 9, null],
    ["5 of 3 offered does nothing", key("5"), 3, null],
    ["letters do nothing", key("a"), 9, null],
    ["digits typed into the reason stay there", key("2", document.createElement("input")), 9, null],
    ["and into a text area", key("2", document.createElement("textarea")), 9, null],
    ["Control+2 does nothing", key("2", document.body, { ctrlKey: true }), 9, null],
    ["Alt+2 does nothing", key("2", document.body, { altKey: true }), 9, null],
  ])("%s", (_name, event, offered, expected) => {
    expect(digitTypeIndex(event, offered)).toBe(expected);
  });
});

describe("type icons and tones", () => {
  it.each([
    ["Ban Bolo", "triangle", "bad"],
    ["Permanent Ban", "ban", "bad"],
    ["Kick", "exit", "warn"],
    ["Warning", "exclamation", "warn"],
    ["Staff Note", "note", "neutral"],
    ["Jail", "gavel", "neutral"],
  ])("%s: %s icon, %s tone", (name, icon, tone) => {
    expect(punishmentTypeIcon(name)).toBe(icon);
    expect(punishmentTone(name)).toBe(tone);
  });
});

describe("the create error text", () => {
  it.each([
    ["a service error gives its detail", syntheticApiError(403, "Forbidden", "You can't log punishments here", "FORBIDDEN"), "You can't log punishments here"],
    ["an error code prefix is removed", "E_RUNTIME: Something went wrong", "Something went wrong"],
    ["an Error keeps its name", new TypeError("bad"), "TypeError: bad"],
  ])("%s", (_name, error, expected) => {
    expect(createErrorText(error)).toBe(expected);
  });
});

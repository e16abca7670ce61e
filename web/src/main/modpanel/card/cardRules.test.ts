import { describe, expect, it } from "vitest";
import { robloxProfileUrl } from "../../../api/robloxProfile";
import { clampOffset, inGameCommand, pressKeepsCard } from "./cardRules";

describe("in-game commands", () => {
  it.each<[string, string, string, string | null]>([
    ["Kick", "Ana_Plays", "  spam  ", ":kick Ana_Plays spam"],
    ["Ban", "Ana", "line one\nline two\r\n:unban Ana", ":ban Ana line one line two :unban Ana"],
    ["kick", "Ana", "x", null],
    ["Warning", "Ana", "x", null],
    ["Kick", "Ana; :ban Bo", "x", null],
    ["Kick", "a b", "x", null],
  ])("%s %j %j gives %j", (type, username, reason, command) => {
    expect(inGameCommand(type, username, reason)).toBe(command);
  });
});

describe("the Roblox profile link", () => {
  it.each<[unknown, string | null]>([
    ["501", "https://www.roblox.com/users/501/profile"],
    [501, "https://www.roblox.com/users/501/profile"],
    ["501/../../x", null],
    ["", null],
    [null, null],
    [-1, null],
  ])("%j gives %j", (id, url) => {
    expect(robloxProfileUrl(id as string)).toBe(url);
  });
});

describe("pressKeepsCard", () => {
  it("keeps the card for presses inside it, in menus, toasts and marked elements only", () => {
    document.body.innerHTML = `<div id="card"><button id="inside"></button></div><div class="tolvo-menu"><span id="menu"></span></div>
      <div class="tolvo-toast"><b id="toast"></b></div><div data-keep-card><i id="kept"></i></div><p id="out"></p>`;
    const card = document.getElementById("card");
    const keeps = (id: string) => pressKeepsCard(document.getElementById(id), card);
    expect(["inside", "menu", "toast", "kept", "out"].map(keeps)).toEqual([true, true, true, true, false]);
  });
});

describe("clampOffset", () => {
  const layer = { left: 12, top: 44, right: 988, bottom: 688 };
  const home = { left: 612, top: 44, right: 984, bottom: 544 };
  it.each([
    [{ x: 0, y: 0 }, { x: 0, y: 0 }],
    [{ x: -2000, y: 50 }, { x: -600, y: 50 }],
    [{ x: 100, y: 500 }, { x: 4, y: 144 }],
    [{ x: 0, y: -10 }, { x: 0, y: 0 }],
  ])("keeps %j inside the layer as %j", (offset, expected) => {
    expect(clampOffset(offset, home, layer)).toEqual(expected);
  });
});

import { describe, expect, it } from "vitest";
import type { Punishment } from "../../../api/records";
import { appendPage, evidenceAllowed, isRobloxUsername, mergeFirstPage, usernameHint } from "./logRules";

describe("the username rule and its hints", () => {
  it.each<[string, boolean, string | null]>([
    ["Ana_Plays", true, null],
    ["abc", true, null],
    ["A2345678901234567890", true, null],
    ["A23456789012345678901", false, null],
    ["ab", false, "Roblox usernames are at least 3 characters."],
    ["_ana", false, "Roblox usernames cannot start or end with an underscore."],
    ["ana_", false, "Roblox usernames cannot start or end with an underscore."],
    ["a_b_c", false, "Roblox usernames have at most one underscore."],
    ["ana-plays", false, null],
    ["ana plays", false, null],
    ["", false, null],
  ])("%j is valid: %s, hint: %s", (name, valid, hint) => {
    expect(isRobloxUsername(name)).toBe(valid);
    expect(usernameHint(name)).toBe(hint);
  });
});

describe("the evidence rule", () => {
  it.each<[string, boolean]>([
    ["", true],
    ["https://clips.example/1", true],
    ["HTTP://EXAMPLE.COM", true],
    ["http://", false],
    ["ftp://example.com", false],
    ["javascript:alert(1)", false],
    ["https://example.com/a b", false],
    ["example.com", false],
  ])("%j passes: %s", (evidence, passes) => {
    expect(evidenceAllowed(evidence)).toBe(passes);
  });
});

const record = (id: string, issuedAt: number): Punishment => ({
  id,
  username: "Ana",
  robloxId: null,
  type: "Warning",
  reason: "r",
  moderatorId: null,
  moderator: null,
  issuedAt,
  expiresAt: null,
  active: true,
  temporary: false,
  liftedEarly: false,
});
const ids = (list: Punishment[]) => list.map((entry) => entry.id);

describe("the punishment list merge", () => {
  it.each<[string, Punishment[] | null, Punishment[], string[]]>([
    ["takes the page when nothing is shown", null, [record("a", 9)], ["a"]],
    ["takes an empty page as it is", [record("a", 9)], [], []],
    ["drops a record deleted inside the page's span, keeps older pages", [record("c", 9), record("b", 8), record("a", 5), record("z", 1)], [record("c", 9), record("a", 5)], ["c", "a", "z"]],
    ["puts new records first without duplicates", [record("b", 8), record("a", 5)], [record("n", 10), record("b", 8)], ["n", "b", "a"]],
  ])("%s", (_, current, page, expected) => {
    expect(ids(mergeFirstPage(current, page))).toEqual(expected);
  });

  it("appends only records not yet shown", () => {
    expect(ids(appendPage([record("a", 5), record("b", 4)], [record("b", 4), record("c", 3)]))).toEqual(["a", "b", "c"]);
  });
});

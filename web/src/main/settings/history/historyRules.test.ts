import { describe, expect, it } from "vitest";
import type { HistoryEntry } from "../../../shared/nativeRecords";
import { historyEntry } from "./entry.fixture";
import { copyText, csvCell } from "./historyExport";
import { countLine, emptyState, shownEntries } from "./historyView";

const entry = historyEntry;

const names = (list: readonly HistoryEntry[]) => list.map((item) => item.username);

describe("the shown captures", () => {
  it("searches usernames and display names without regard to case or surrounding spaces", () => {
    const list = [entry("alex_99"), entry("bob", { displayName: "Alexander" }), entry("carol")];
    expect(names(shownEntries(list, "  ALEX ", "recent", "all"))).toEqual(["alex_99", "bob"]);
  });

  it.each([
    ["verified", ["a"]],
    ["unverified", ["b", "c"]],
    ["banned", ["c"]],
  ] as const)("filters %s", (filter, shown) => {
    const list = [entry("a"), entry("b", { verified: false }), entry("c", { verified: false, isBanned: true })];
    expect(names(shownEntries(list, "", "recent", filter))).toEqual(shown);
  });

  it("sorts by last seen, by how often with last seen next, and by name ignoring case and keeping the back end's order", () => {
    const list = [entry("Ab", { lastSeen: 5, captures: 3 }), entry("aa", { lastSeen: 9 }), entry("ab", { lastSeen: 7, captures: 3 })];
    expect(names(shownEntries(list, "", "recent", "all"))).toEqual(["aa", "ab", "Ab"]);
    expect(names(shownEntries(list, "", "seen", "all"))).toEqual(["ab", "Ab", "aa"]);
    expect(names(shownEntries(list, "", "name", "all"))).toEqual(["aa", "Ab", "ab"]);
  });

  it.each([
    [5, 12, "Showing 5 of 12"],
    [12, 12, "12 captures"],
    [1, 1, "1 capture"],
  ])("counts %i of %i", (shown, total, line) => {
    expect(countLine(shown, total)).toBe(line);
  });

  it.each([
    [true, 3, true, "Nothing matches"],
    [true, 0, false, "History is off"],
    [false, 0, true, "No captures yet"],
    [false, 0, false, "History is off"],
  ])("when narrowed %s with %i entries and recording %s says %s", (narrowed, total, keep, title) => {
    expect(emptyState(narrowed, total, keep).title).toBe(title);
  });
});

describe("copying rows", () => {
  const rows = [
    entry("alex_99", { displayName: "Alex, the Great", userId: 42, isBanned: true, captures: 3, firstSeen: 1700000000, lastSeen: 1700000100 }),
    entry("eve", { displayName: '=HYPERLINK("x")', verified: false }),
  ];

  it("as usernames, one a line", () => {
    expect(copyText("usernames", rows)).toBe("alex_99\neve");
  });

  it("as CSV with quoting, formula guards and empty cells for null", () => {
    expect(copyText("csv", rows)).toBe(
      [
        "username,display_name,user_id,verified,terminated,captures,first_seen,last_seen",
        'alex_99,"Alex, the Great",42,true,true,3,1700000000,1700000100',
        `eve,"'=HYPERLINK(""x"")",,false,false,1,100,100`,
      ].join("\n"),
    );
  });

  it.each([
    ["+1", "'+1"],
    ["-1", "'-1"],
    ["@me", "'@me"],
    ["\tx", "'\tx"],
    ["a\nb", '"a\nb"'],
    ["plain", "plain"],
  ])("guards the cell %j", (text, cell) => {
    expect(csvCell(text)).toBe(cell);
  });

  it("as JSON with every key in the back end's order and nulls kept", () => {
    const parsed = JSON.parse(copyText("json", rows)) as Record<string, unknown>[];
    expect(Object.keys(parsed[1] ?? {})).toEqual(Object.keys(entry("x")));
    expect(parsed[1]?.userId).toBeNull();
    expect(copyText("json", rows.slice(0, 1))).toContain('\n  {\n    "id": "alex_99",');
  });
});

import { describe, expect, it } from "vitest";
import type { ErlcSnapshot, PlayerRef } from "../../../api/records";
import { buildFeed, filterFeed, keepUnchangedEntries, refName, type FeedEntry } from "./feed";

const ana: PlayerRef = { id: 1, username: "Ana" };
const bo: PlayerRef = { id: 2, username: "Bo" };
const snapshot = (logs: Partial<ErlcSnapshot>): ErlcSnapshot => ({ status: { name: "S", joinKey: "k" }, players: [], queue: [], headshots: {}, ...logs });

describe("buildFeed", () => {
  it("maps the five logs, newest first, keeping the logs' order for equal times", () => {
    const feed = buildFeed(
      snapshot({
        joinLogs: [{ at: 100, player: ana, joined: true }, { at: 50, player: bo, joined: false }],
        killLogs: [{ at: 100, killer: ana, killed: bo }],
        commandLogs: [{ at: 90, player: ana, command: ":h hi" }],
        modCalls: [{ at: 80, caller: bo, moderator: null }, { at: 70, caller: bo, moderator: ana }],
        emergencyCalls: [{ at: 60, caller: ana, number: 3, description: "" }, { at: 40, caller: ana, number: 4, description: "fire" }],
      }),
    );
    expect(feed.map((entry) => [entry.at, entry.verb, entry.target?.username ?? null, entry.object])).toEqual([
      [100, "joined the server", null, null],
      [100, "killed", "Bo", null],
      [90, "ran the command", null, ":h hi"],
      [80, "called a moderator", null, null],
      [70, "called a moderator, answered by", "Ana", null],
      [60, "called 911 (#3)", null, null],
      [50, "left the server", null, null],
      [40, "called 911 (#4)", null, "fire"],
    ]);
  });

  it("gives repeated entries numbered key suffixes", () => {
    const kill = { at: 5, killer: ana, killed: bo };
    const keys = buildFeed(snapshot({ killLogs: [kill, kill, kill] })).map((entry) => entry.key);
    expect(keys).toEqual(["kills:5:1:2:", "kills:5:1:2::1", "kills:5:1:2::2"]);
  });

  it("marks the game server as actor and names references", () => {
    const feed = buildFeed(
      snapshot({
        commandLogs: [
          { at: 3, player: { id: null, username: "Remote Server" }, command: ":m hi" },
          { at: 2, player: { id: null, username: "" }, command: ":m" },
          { at: 1, player: { id: 9, username: "" }, command: ":m" },
        ],
      }),
    );
    expect(feed.map((entry) => [entry.server, refName(entry.actor)])).toEqual([
      [true, "Server"],
      [true, "Server"],
      [false, "Player 9"],
    ]);
  });

  it("treats missing and null logs as empty", () => {
    expect(buildFeed(snapshot({ commandLogs: null }))).toEqual([]);
  });
});

describe("keepUnchangedEntries", () => {
  const kills = (...logs: [number, PlayerRef][]) => buildFeed(snapshot({ killLogs: logs.map(([at, killer]) => ({ at, killer, killed: bo })) }));
  const before = kills([100, ana], [90, ana]);

  it("keeps the drawn entries that read the same, and the old list when nothing changed", () => {
    const after = keepUnchangedEntries(before, kills([110, bo], [100, ana], [90, ana]));
    expect(after[0]?.at).toBe(110);
    expect(after.slice(1)).toEqual(before);
    expect(after[1]).toBe(before[0]);
    expect(after[2]).toBe(before[1]);
    expect(keepUnchangedEntries(before, kills([100, ana], [90, ana]))).toBe(before);
  });

  it("replaces an entry whose text changed under the same key, and drops the ones gone", () => {
    const after = keepUnchangedEntries(before, kills([100, { id: 1, username: "Ana2" }]));
    expect(after).toHaveLength(1);
    expect(after[0]?.key).toBe(before[0]?.key);
    expect(after[0]).not.toBe(before[0]);
    expect(after[0]?.actor?.username).toBe("Ana2");
  });
});

describe("filterFeed", () => {
  const entries: FeedEntry[] = buildFeed(
    snapshot({
      killLogs: [{ at: 3, killer: ana, killed: bo }],
      emergencyCalls: [{ at: 2, caller: bo, number: 911, description: "Robbery at the bank" }],
      commandLogs: [{ at: 1, player: ana, command: ":kick Bo" }],
    }),
  );
  it.each<[string, Parameters<typeof filterFeed>[1], string, number[]]>([
    ["everything", "all", "", [3, 2, 1]],
    ["a kind", "kills", "", [3]],
    ["a verb", "all", " 911 ", [2]],
    ["a target's name", "all", "bo", [3, 2, 1]],
    ["an object in any case", "all", "BANK", [2]],
    ["a kind and a query", "commands", "kick", [1]],
    ["nothing", "calls", "kick", []],
  ])("keeps %s", (_, kind, query, times) => {
    expect(filterFeed(entries, kind, query).map((entry) => entry.at)).toEqual(times);
  });
});

import { describe, expect, it } from "vitest";
import { keepValidSnapshotEntries, type ErlcSnapshot } from "./records";

const served = (logs: Record<string, unknown>) =>
  keepValidSnapshotEntries({ status: { name: "S", joinKey: "k" }, players: [], queue: [], headshots: {}, ...logs } as ErlcSnapshot);

describe("keepValidSnapshotEntries", () => {
  const ana = { id: 1, username: "Ana" };
  it.each<[string, string, unknown]>([
    ["a player that is text", "joinLogs", { at: 6, player: "Ana", joined: true }],
    ["an id that is text", "joinLogs", { at: 6, player: { id: "4242", username: "Bo" }, joined: true }],
    ["a username that is a number", "killLogs", { at: 6, killer: ana, killed: { id: 2, username: 7 } }],
    ["a moderator that is a list", "modCalls", { at: 6, caller: ana, moderator: [] }],
    ["no time", "commandLogs", { player: ana, command: ":m hi" }],
    ["no command", "commandLogs", { at: 6, player: ana }],
    ["an entry that is not a record", "emergencyCalls", 42],
  ])("drops only an entry with %s", (_, log, entry) => {
    const good = { at: 5, player: ana, caller: ana, killer: ana, killed: ana, moderator: null, command: ":m", joined: true, number: 1, description: "" };
    expect(served({ [log]: [good, entry] })[log as keyof ErlcSnapshot]).toEqual([good]);
  });

  it("completes partial references, and leaves an unanswered mod call without a moderator", () => {
    const snapshot = served({
      joinLogs: [{ at: 1, player: { id: 4242 }, joined: true }, { at: 2, joined: false }],
      modCalls: [{ at: 3, caller: { username: "Remote Server" } }, { at: 4, caller: null, moderator: { id: 5, username: null } }],
    });
    expect(snapshot.joinLogs?.map((log) => log.player)).toEqual([{ id: 4242, username: "" }, { id: null, username: "" }]);
    expect(snapshot.modCalls?.map((log) => [log.caller, log.moderator])).toEqual([
      [{ id: null, username: "Remote Server" }, null],
      [{ id: null, username: "" }, { id: 5, username: "" }],
    ]);
  });
});

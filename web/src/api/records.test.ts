import { describe, expect, it } from "vitest";
import {
  isActiveSessionOrNull,
  isDiscordCheck,
  isErlcPlayer,
  isErlcSnapshot,
  isMapData,
  isMember,
  isPlaytime,
  isPunishment,
  isPunishmentType,
  isServerInfo,
  isServiceSession,
  isServiceUser,
  isShift,
  isShiftType,
  keepValidSnapshotEntries,
  type Check,
  type ErlcSnapshot,
} from "./records";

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

// Each record kind: a complete record, and the members the service may leave out.
const KINDS: [string, Check<unknown>, Record<string, unknown>, string[]][] = [
  ["a user", isServiceUser, { id: "u1", username: "ana", displayName: "Ana", avatar: "a1" }, ["displayName", "avatar"]],
  ["a session", isServiceSession, { session: "tok", expiresAt: 10, user: { id: "u1", username: "ana" } }, []],
  [
    "a server",
    isServerInfo,
    { id: "1", name: "Main", icon: "i1", tier: "admin", network: { role: "department", name: "River", mainGuildId: "2" } },
    ["icon", "network"],
  ],
  [
    "a player",
    isErlcPlayer,
    { id: 5, username: "Ana", team: "Police", callsign: "1A", permission: "Normal", staff: false, location: { x: 1, z: 2 } },
    ["team", "callsign", "permission", "staff", "location"],
  ],
  [
    "a snapshot",
    isErlcSnapshot,
    { status: { name: "S", joinKey: "k" }, players: [], queue: [], headshots: {}, joinLogs: [], killLogs: [], commandLogs: [], modCalls: [], emergencyCalls: [] },
    ["queue", "headshots", "joinLogs", "killLogs", "commandLogs", "modCalls", "emergencyCalls"],
  ],
  [
    "a punishment",
    isPunishment,
    {
      id: "p1",
      username: "Ana",
      robloxId: "501",
      type: "Warning",
      reason: "RDM",
      proof: "https://proof",
      moderatorId: "u1",
      moderator: "Mod",
      issuedAt: 100,
      expiresAt: 200,
      active: true,
      temporary: true,
      liftedEarly: false,
      previous: 2,
    },
    ["proof", "previous"],
  ],
  ["a punishment type", isPunishmentType, { name: "Ban", generic: false }, ["generic"]],
  [
    "a shift",
    isShift,
    {
      id: "s1",
      userId: "u1",
      nickname: "Ana",
      type: "Patrol",
      active: true,
      onBreak: false,
      startedAt: 100,
      breakSeconds: 0,
      addedSeconds: 0,
      removedSeconds: 0,
      durationSeconds: 60,
    },
    [],
  ],
  ["a shift type", isShiftType, { name: "Patrol" }, []],
  [
    "the map",
    isMapData,
    {
      images: { fall: { postals: "p.png", blank: "b.png" } },
      season: "fall",
      postals: true,
      zones: [{ id: "z", name: "AOP", kind: "aop", color: "#fff", points: [[0, 0], [1, 1]] }],
    },
    [],
  ],
  ["a member", isMember, { id: "u1", displayName: "Ana", avatar: "a1" }, ["avatar"]],
  ["a playtime", isPlaytime, { totalSeconds: 10, inServer: true, liveSeconds: 5 }, []],
  ["a Discord check", isDiscordCheck, { players: [{ status: "in_server" }] }, []],
  ["an active session", isActiveSessionOrNull, { id: "v1", state: "poll" }, []],
];

const without = (record: Record<string, unknown>, field: string) => Object.fromEntries(Object.entries(record).filter(([key]) => key !== field));
// A value of another type than the valid one; text fields get a boolean, every other field a text.
const wrongFor = (value: unknown) => (typeof value === "string" ? true : "x");

describe("record checks", () => {
  const cases = KINDS.flatMap(([kind, check, valid, optional]) => [
    [`${kind} that is complete`, true, check, valid] as const,
    ...Object.keys(valid).flatMap((field) => [
      [`${kind} without ${field}`, optional.includes(field), check, without(valid, field)] as const,
      [`${kind} whose ${field} has another type`, false, check, { ...valid, [field]: wrongFor(valid[field]) }] as const,
    ]),
  ]);
  it.each(cases)("%s: admitted %s", (_, admitted, check, record) => {
    expect(check(record)).toBe(admitted);
  });

  it.each<[string, boolean, Check<unknown>, unknown]>([
    ["a server whose tier is not one the service names", false, isServerInfo, { id: "1", name: "M", tier: "owner" }],
    ["a server whose network leaves out its parts", true, isServerInfo, { id: "1", name: "M", tier: "staff", network: { mainGuildId: null } }],
    ["a player whose location lacks its z", false, isErlcPlayer, { id: 5, username: "Ana", location: { x: 1 } }],
    ["a zone whose point is not a pair", false, isMapData, { images: {}, season: "f", postals: false, zones: [{ id: "z", name: "Z", kind: "safe", color: "red", points: [[1, 2, 3]] }] }],
    ["a map season whose images lack the blank one", false, isMapData, { images: { f: { postals: "p" } }, season: "f", postals: false, zones: [] }],
    ["a Discord status the card does not know", true, isDiscordCheck, { players: [{ status: "banned" }] }],
    ["a punishment without a Roblox id", true, isPunishment, { id: "p", username: "A", robloxId: null, type: "Kick", reason: "", moderatorId: null, moderator: null, issuedAt: 1, expiresAt: null, active: false, temporary: false, liftedEarly: false }],
    ["no active session", true, isActiveSessionOrNull, null],
    ["a list where a record belongs", false, isPlaytime, []],
  ])("%s: admitted %s", (_, admitted, check, value) => {
    expect(check(value)).toBe(admitted);
  });
});

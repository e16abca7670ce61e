import { describe, expect, it } from "vitest";
import type { ErlcPlayer, Shift } from "../../../api/records";
import { liveDuration, onDutySubLine, sortShifts, staffName } from "./onDuty";
import { filterOptions, filterPlayers, mapLabel, permissionBadge, playerListSubLine, playerListTitle } from "./playerList";

const player = (username: string, extra: Partial<ErlcPlayer> = {}): ErlcPlayer => ({
  id: username.length,
  username,
  team: null,
  callsign: null,
  permission: "Normal",
  staff: false,
  ...extra,
});
const roster = [
  player("zed", { team: "Police", callsign: "1A-12" }),
  player("amy", { team: "Sheriff" }),
  player("Bob", { team: "Fire", staff: true, permission: "Server Moderator" }),
  player("cal", { team: "Civilian" }),
  player("dan"),
];

describe("the player list", () => {
  it("offers everyone, staff, each team label once in code-unit order and the map only with map data", () => {
    expect(filterOptions(roster, false).map((option) => option.value)).toEqual(["all", "staff", "Civilian", "Fire", "Law Enforcement"]);
    expect(filterOptions(null, true).map((option) => option.label)).toEqual(["Everyone", "Staff", "Map"]);
  });

  it.each<[string, string, string, string[]]>([
    ["everyone, staff first then by name", "all", "", ["Bob", "amy", "cal", "dan", "zed"]],
    ["law enforcement", "Law Enforcement", "", ["amy", "zed"]],
    ["staff", "staff", "", ["Bob"]],
    ["a callsign fragment", "map", " 1a-", ["zed"]],
    ["a team without players", "Jail", "", []],
  ])("filters %s", (_, filter, search, names) => {
    expect(filterPlayers(roster, filter, search).map((entry) => entry.username)).toEqual(names);
  });

  it("reads a player sent without permission or staff flag as no staff member, without a badge", () => {
    const bare: ErlcPlayer = { id: 9, username: "Eve" };
    expect(permissionBadge(bare)).toBeNull();
    expect(filterPlayers([bare, ...roster], "staff", "").map((entry) => entry.username)).toEqual(["Bob"]);
    expect(filterPlayers([bare, ...roster], "all", "").map((entry) => entry.username)).toEqual(["Bob", "amy", "cal", "dan", "Eve", "zed"]);
  });

  it("writes its title, sub line, badge and map label", () => {
    expect([playerListTitle(1), playerListTitle(0), playerListTitle(2), playerListTitle(null)]).toEqual([
      "1 player in game",
      "0 players in game",
      "2 players in game",
      "Players in game",
    ]);
    expect([playerListSubLine("Main", 0), playerListSubLine(null, 3)]).toEqual(["Main", "Private server, 3 in queue"]);
    expect(roster.map(permissionBadge)).toEqual([null, null, "Moderator", null, null]);
    expect(mapLabel(1)).toBe("1 players on the map");
  });
});

const shift = (id: string, onBreak: boolean, durationSeconds: number, extra: Partial<Shift> = {}): Shift => ({
  id,
  userId: id,
  nickname: null,
  type: "Patrol",
  active: true,
  onBreak,
  startedAt: 0,
  breakSeconds: 0,
  addedSeconds: 0,
  removedSeconds: 0,
  durationSeconds,
  ...extra,
});

describe("the on-duty list", () => {
  it("puts shifts on duty first, then the longest", () => {
    const order = sortShifts([shift("a", true, 900), shift("b", false, 10), shift("c", false, 60)]).map((entry) => entry.id);
    expect(order).toEqual(["c", "b", "a"]);
  });

  it("runs durations on duty from the poll's arrival and stops them on break", () => {
    expect(liveDuration({ onBreak: false, durationSeconds: 59 }, 1_000, 3_500)).toBe(61);
    expect(liveDuration({ onBreak: true, durationSeconds: 59 }, 1_000, 3_500)).toBe(59);
    expect(liveDuration({ onBreak: false, durationSeconds: 59 }, 5_000, 3_500)).toBe(59);
  });

  it("counts breaks only when there are some, and names people", () => {
    expect(onDutySubLine([shift("a", false, 1), shift("b", true, 1)])).toBe("1 on duty, 1 on break");
    expect(onDutySubLine([shift("a", false, 1)])).toBe("1 on duty");
    const member = { id: "a", displayName: "Ana", avatar: null };
    expect(staffName(shift("a", false, 1), "a", member)).toBe("You");
    expect(staffName(shift("a", false, 1), "me", member)).toBe("Ana");
    expect(staffName(shift("b", false, 1, { nickname: "Bee" }), "me", undefined)).toBe("Bee");
    expect(staffName(shift("b", false, 1), null, undefined)).toBe("Staff member");
  });
});

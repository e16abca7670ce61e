import { describe, expect, it } from "vitest";
import type { ServerInfo } from "../../api/records";
import { groupServers, serverLabel } from "./servers";

const server = (id: string, name: string, network?: Partial<NonNullable<ServerInfo["network"]>>): ServerInfo =>
  ({ id, name, icon: null, tier: "staff", ...(network ? { network } : {}) }) as ServerInfo;

describe("server names and groups", () => {
  it.each([
    ["a plain server", server("1", "Main"), "Main"],
    ["a department with a network name", server("2", "Dept", { role: "department", name: "Fire Dept", mainGuildId: "1" }), "Fire Dept"],
    ["a department with an empty network name", server("2", "Dept", { role: "department", name: "", mainGuildId: "1" }), "Dept"],
    ["a main server of a network", server("1", "Main", { role: "main", name: "Network" }), "Main"],
  ])("labels %s", (_name, info, label) => {
    expect(serverLabel(info)).toBe(label);
  });

  it("groups departments under their listed main server, in list order", () => {
    const list = [
      server("d1", "D1", { role: "department", name: "Police", mainGuildId: "m1" }),
      server("m1", "M1"),
      server("d2", "D2", { role: "department", name: "Fire", mainGuildId: "m1" }),
      server("orphan", "Orphan", { role: "department", name: "Sheriff", mainGuildId: "missing" }),
      server("loose", "Loose", { role: "department", name: "DOT" }),
      server("m2", "M2"),
    ];
    expect(groupServers(list).map((group) => [group.main.id, group.departments.map((d) => d.id)])).toEqual([
      ["m1", ["d1", "d2"]],
      ["orphan", []],
      ["loose", []],
      ["m2", []],
    ]);
    expect(groupServers([])).toEqual([]);
  });
});

import { describe, expect, it } from "vitest";
import { buildPresenceUpdate } from "./presenceUpdate";

const onDuty = { onBreak: false };
const DASHBOARD = { name: "Tolvo Dunmo", details: "Scrolling the Dashboard", smallImage: null, joinCode: null };

describe("buildPresenceUpdate", () => {
  it.each([
    ["no server", { serverName: null, shift: onDuty, hideServer: true }, DASHBOARD],
    ["an empty server name", { serverName: "", shift: onDuty }, DASHBOARD],
    ["no shift", { serverName: "River City", shift: null }, DASHBOARD],
    ["a break", { serverName: "River City", shift: { onBreak: true }, joinKey: "abc" }, DASHBOARD],
    ["a hidden server", { serverName: "River City", shift: onDuty, joinKey: "abc", hideServer: true }, { ...DASHBOARD, details: "Moderating with Tolvo" }],
    [
      "a server without an icon",
      { serverName: "River City", shift: onDuty, joinKey: "abc" },
      { name: "River City with Tolvo", details: "On Duty", smallImage: null, joinCode: "abc" },
    ],
    [
      "an icon and a join code",
      { serverName: "River City", serverIcon: "https://cdn/icon.png", joinKey: "abc", shift: onDuty },
      { name: "River City with Tolvo", details: "On Duty", smallImage: "https://cdn/icon.png", joinCode: "abc" },
    ],
  ])("%s", (_, input, expected) => {
    expect(buildPresenceUpdate(input)).toEqual(expected);
  });

  it("keeps the four keys in order, and a long server name whole", () => {
    const name = "x".repeat(200);
    const update = buildPresenceUpdate({ serverName: name, shift: onDuty });
    expect(Object.keys(update)).toEqual(["name", "details", "smallImage", "joinCode"]);
    expect(update.name).toBe(`${name} with Tolvo`);
  });
});

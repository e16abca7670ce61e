import { describe, expect, it } from "vitest";
import type { ErlcPlayer } from "../api/records";
import type { Candidate, RobloxUser } from "../shared/nativeRecords";
import { robloxProfileUrl } from "../api/robloxProfile";
import { summaryFacts } from "./summary";

const candidate: Candidate = { username: "AnaPlays", raw: "AnaPlays", bbox: { x: 0, y: 0, width: 1, height: 1 }, centreDistance: 0, fromMention: false, score: 1 };
const user: RobloxUser = { id: 501, name: "AnaPlays", displayName: "Ana", hasVerifiedBadge: false, avatarUrl: "https://img/ana.png", created: null, isBanned: false };
const live: ErlcPlayer = { id: 777, username: "AnaPlays", team: "Police", callsign: null, permission: "Normal", staff: false };

describe("the result's facts", () => {
  it("take the verified user first", () => {
    const facts = summaryFacts(candidate, { ...user, name: "AnaPlaysRoblox" }, { live, playtime: null }, "https://img/headshot.png");
    expect(facts).toMatchObject({ displayName: "AnaPlaysRoblox", id: "501", image: "https://img/ana.png", inGame: true });
    expect(facts.presence).toEqual({ kind: "team", team: "Police" });
  });

  it("fall back to the read name, the live entry and the headshot", () => {
    const facts = summaryFacts(candidate, null, { live, playtime: null }, "https://img/headshot.png");
    expect(facts).toMatchObject({ displayName: "AnaPlays", id: "777", image: "https://img/headshot.png" });
  });

  it("show an unverified name without id, and the placeholder while the record loads", () => {
    expect(summaryFacts(candidate, null, null, null)).toMatchObject({ id: null, image: null, inGame: false, presence: { kind: "loading" } });
    expect(summaryFacts(candidate, null, { live: null, playtime: null }, null).presence).toEqual({ kind: "notInGame" });
  });

  it.each([
    ["Normal", 3900, true, null, "1h 5m this session"],
    ["Server Moderator", 0, true, "Server Moderator", null],
    ["Server Admin", 3900, false, "Server Admin", null],
  ])("permission %s and %d live seconds", (permission, liveSeconds, inServer, chip, time) => {
    const facts = summaryFacts(candidate, user, { live: { ...live, permission }, playtime: { totalSeconds: 9000, inServer, liveSeconds } }, null);
    expect(facts.permission).toBe(chip);
    expect(facts.sessionTime).toBe(time);
  });

  it("link the profile on the Roblox web site", () => {
    expect(robloxProfileUrl("501")).toBe("https://www.roblox.com/users/501/profile");
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { envelope, errorRecord, fakeHttp, jsonReply } from "../../test/fakeHttp";
import { ApiClient } from "./client";
import { ApiTransport } from "./transport";
import { fetchHeadshots, normaliseIds } from "./useHeadshots";
import { fetchPlayerRecord } from "./usePlayerRecord";

const BASE = "https://api.example.test";

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("headshots", () => {
  it("asks in batches of 100 and leaves out only a failed batch's avatars", async () => {
    const others = Array.from({ length: 250 }, (_, i) => 1000 + i);
    const ids = normaliseIds([3, "3", null, ...others]);
    expect(ids).toHaveLength(251);
    const { http, sent } = fakeHttp((url) => {
      const asked = new URL(url).searchParams.get("ids")?.split(",") ?? [];
      if (asked.includes("1100")) return jsonReply(500, errorRecord("BOOM", "down"));
      return envelope(Object.fromEntries(asked.map((id) => [id, `https://img.example/${id}.png`])));
    });
    const images = await fetchHeadshots(new ApiClient(new ApiTransport(BASE, () => "t", http)), "9", ids);
    expect(sent.map((request) => new URL(request.url).searchParams.get("ids")?.split(",").length)).toEqual([100, 100, 51]);
    expect(images["3"]).toBe("https://img.example/3.png");
    expect(images["1100"]).toBeUndefined();
    expect(Object.keys(images)).toHaveLength(151);
  });
});

describe("player records", () => {
  const roster = [
    { id: 501, username: "AnaPlays", team: "Police", callsign: null, permission: "Normal", staff: false },
    { id: 502, username: "BenPlays", team: null, callsign: null, permission: "Normal", staff: false },
  ];
  const client = (playersFail = false) => {
    const fake = fakeHttp((url) => {
      const path = new URL(url).pathname;
      if (path.endsWith("/erlc/players")) return playersFail ? jsonReply(500, errorRecord("X", "down")) : envelope(roster);
      if (path.includes("/playtime/")) return envelope({ totalSeconds: 60, inServer: true, liveSeconds: 5 });
      return envelope([]);
    });
    return { client: new ApiClient(new ApiTransport(BASE, () => "t", fake.http)), sent: fake.sent };
  };

  it("matches the roster by Roblox id even when the name differs", async () => {
    const { client: api, sent } = client();
    const record = await fetchPlayerRecord(api, "9", "SomeoneElse", "502");
    expect(record.live?.username).toBe("BenPlays");
    expect(sent.some((request) => request.url.endsWith("/playtime/players/502"))).toBe(true);
  });

  it("matches a name differing only in case when there is no id, and uses the roster's id for playtime", async () => {
    const { client: api, sent } = client();
    const record = await fetchPlayerRecord(api, "9", "anaplays", null);
    expect(record.live?.id).toBe(501);
    expect(record.playtime?.totalSeconds).toBe(60);
    expect(sent.some((request) => request.url.endsWith("/playtime/players/501"))).toBe(true);
  });

  it("uses a Roblox id only when it is all digits", async () => {
    const { client: api, sent } = client();
    const record = await fetchPlayerRecord(api, "9", "AnaPlays", "../../oauth/logout");
    expect(record.live?.id).toBe(501);
    expect(sent.map((request) => new URL(request.url).pathname)).toContain("/v1/servers/9/playtime/players/501");
    expect(sent.some((request) => request.url.includes("oauth"))).toBe(false);
  });

  it("counts a failed roster as empty and asks no playtime without an id", async () => {
    const { client: api, sent } = client(true);
    const record = await fetchPlayerRecord(api, "8", "AnaPlays", null);
    expect(record).toEqual({ punishments: [], playtime: null, live: null });
    expect(sent.some((request) => request.url.includes("/playtime/"))).toBe(false);
  });
});

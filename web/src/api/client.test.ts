import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { captureConsole } from "../../test/consoleLines";
import { envelope, errorRecord, fakeHttp, jsonReply, type SentRequest } from "../../test/fakeHttp";
import { ApiClient } from "./client";
import { ApiTransport } from "./transport";

const BASE = "https://api.example.test";

describe("ApiClient", () => {
  let sent: SentRequest[];
  let reply: () => Response;
  let client: ApiClient;
  beforeEach(() => {
    reply = () => envelope([]);
    const fake = fakeHttp(() => reply());
    sent = fake.sent;
    client = new ApiClient(new ApiTransport(BASE, () => "tok", fake.http));
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());

  const lastUrl = () => sent.at(-1)?.url.slice(BASE.length);
  const lastBody = () => JSON.parse(sent.at(-1)?.init.body ?? "null") as unknown;
  const lastHeaders = () => sent.at(-1)?.init.headers ?? {};

  it.each([
    ["punishments.list with a limit", (c: ApiClient) => c.punishments.list("9", { limit: 25 }), "/v1/servers/9/punishments?limit=25"],
    ["punishments.list with a cursor", (c: ApiClient) => c.punishments.list("9", { limit: 25, cursor: "c1" }), "/v1/servers/9/punishments?limit=25&cursor=c1"],
    ["shifts.types without a user", (c: ApiClient) => c.shifts.types("9"), "/v1/servers/9/shifts/types"],
    ["shifts.types with a user", (c: ApiClient) => c.shifts.types("9", "u1"), "/v1/servers/9/shifts/types?userId=u1"],
    ["shifts.forUser without a limit", (c: ApiClient) => c.shifts.forUser("9", "u1"), "/v1/servers/9/shifts/users/u1?limit=20"],
    ["roblox.headshots", (c: ApiClient) => c.roblox.headshots("9", ["1", "2", "3"]), "/v1/servers/9/roblox/headshots?ids=1%2C2%2C3"],
    ["discord.check", (c: ApiClient) => c.discord.check("9", "501"), "/v1/servers/9/discord-check?ids=501&fresh=true"],
    ["auth.desktopAuthorize", (c: ApiClient) => c.auth.desktopAuthorize("ch"), "/v1/oauth/desktop/authorize?challenge=ch"],
  ])("%s requests the right URL", async (_name, call, url) => {
    reply = () => envelope(url.includes("headshots") ? {} : url.includes("discord") ? { players: [] } : url.includes("authorize") ? { url: "x" } : []);
    await call(client);
    expect(lastUrl()).toBe(url);
  });

  it("gives a list reply without page a null page", async () => {
    reply = () => envelope([]);
    expect(await client.punishments.list("9", { limit: 25 })).toEqual({ items: [], page: null });
  });

  it("sends a shift start with only the user and a new idempotency key each time", async () => {
    reply = () => new Response(null, { status: 204 });
    await client.shifts.start("9", "u1");
    const firstKey = lastHeaders()["idempotency-key"];
    expect(lastBody()).toEqual({ userId: "u1" });
    await client.shifts.start("9", "u1", "Patrol");
    expect(lastBody()).toEqual({ userId: "u1", type: "Patrol" });
    expect(lastHeaders()["idempotency-key"]).toMatch(/^[0-9a-f-]{36}$/);
    expect(lastHeaders()["idempotency-key"]).not.toBe(firstKey);
  });

  it("sends sign-out as a POST without body or content-type", async () => {
    reply = () => new Response(null, { status: 204 });
    await client.auth.logout();
    expect(sent.at(-1)?.init.method).toBe("POST");
    expect(sent.at(-1)?.init.body).toBeUndefined();
    expect(lastHeaders()["content-type"]).toBeUndefined();
  });

  it("sends a punishment's Roblox id as text and leaves unknown parts out", async () => {
    reply = () => new Response(null, { status: 204 });
    await client.punishments.create("9", { username: "Ana", type: "Warning", reason: "RDM", robloxId: 501 });
    expect(lastBody()).toEqual({ username: "Ana", type: "Warning", reason: "RDM", robloxId: "501" });
    expect(lastHeaders()["idempotency-key"]).toBeDefined();
    await client.punishments.create("9", { username: "Ana", type: "Warning", reason: "RDM", robloxId: "5x", proof: "https://proof.example/1" });
    expect(lastBody()).toEqual({ username: "Ana", type: "Warning", reason: "RDM", proof: "https://proof.example/1" });
  });

  it("answers the game endpoints of a paused server without a request until resumed", async () => {
    reply = () => jsonReply(424, errorRecord("ERLC_KEY_MISSING", "Add your game key."));
    const first = await client.erlc.snapshot("9").catch((e: unknown) => e);
    const second = await client.erlc.players("9").catch((e: unknown) => e);
    expect(second).toBe(first);
    expect(sent).toHaveLength(1);
    client.erlc.resume("9");
    reply = () => envelope({ status: { name: "S", joinKey: "k" }, players: [], queue: [], headshots: {} });
    await client.erlc.snapshot("9");
    expect(sent).toHaveLength(2);
  });

  it("keeps only the list elements the pages can show", async () => {
    reply = () =>
      envelope([
        { id: 1, username: "Ana", team: "Police", callsign: null, permission: "Normal", staff: false },
        { id: 2, team: "Fire" },
        "junk",
      ]);
    expect((await client.erlc.players("9")).map((player) => player.username)).toEqual(["Ana"]);
  });

  it("leaves a server with a tier the service does not name out of the list, keeping the others", async () => {
    reply = () =>
      envelope([
        { id: "1", name: "Main", icon: null, tier: "management" },
        { id: "2", name: "Other", icon: null, tier: "owner" },
      ]);
    expect((await client.auth.servers()).map((server) => server.id)).toEqual(["1"]);
  });

  it("keeps the snapshot when one of its entries is malformed, dropping only that entry", async () => {
    const ana = { id: 1, username: "Ana", team: "Police", callsign: null, permission: "Normal", staff: false };
    const join = { at: 5, player: { id: 1, username: "Ana" }, joined: true };
    reply = () =>
      envelope({
        status: { name: "S", joinKey: "k" },
        players: [ana, { id: "2", username: 7 }],
        queue: [],
        headshots: {},
        joinLogs: [join, { at: 6, player: "Ana", joined: true }],
        commandLogs: null,
      });
    const snapshot = await client.erlc.snapshot("9");
    expect(snapshot.players).toEqual([ana]);
    expect(snapshot.joinLogs).toEqual([join]);
    expect(snapshot.commandLogs).toBeNull();
    expect(snapshot).not.toHaveProperty("killLogs");
  });

  it("logs a record that keeps failing its check once, and again only after an accepted reply", async () => {
    const lines = captureConsole();
    const bad = () => envelope({ images: {}, season: 3, postals: true, zones: [] });
    const good = () => envelope({ images: {}, season: "fall", postals: true, zones: [] });
    for (const next of [bad, bad, bad, good, bad]) {
      reply = next;
      await client.map.get("7").catch(() => undefined);
    }
    const warning = ["warn", "[api] GET /v1/servers/7/map failed: 200 UNEXPECTED_RESPONSE"];
    expect(lines).toEqual([warning, warning]);
  });

  it("refuses a record of the wrong shape as an unexpected response", async () => {
    reply = () => envelope({ images: {}, season: 3, postals: true, zones: [] });
    await expect(client.map.get("9")).rejects.toMatchObject({ code: "UNEXPECTED_RESPONSE", status: 200 });
    reply = () => envelope({ players: "none" });
    await expect(client.erlc.snapshot("8")).rejects.toMatchObject({ code: "UNEXPECTED_RESPONSE" });
  });

  it("reads an absent active session as null", async () => {
    reply = () => envelope(null);
    expect(await client.sessions.active("9")).toBeNull();
  });
});

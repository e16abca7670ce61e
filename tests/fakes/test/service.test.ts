import { createHash, randomBytes } from "node:crypto";
import { beforeEach, describe, expect, it } from "vitest";
import { BASE_STATE, ISO_TIME, useFake } from "./harness.ts";

const h = useFake();
const admin = { session: "admin-token" };
const staff = { session: "staff-token" };

beforeEach(() => {
  h.fake.service.setState(structuredClone(BASE_STATE));
});

function expectEnvelope(reply: { status: number; json: unknown }, status = 200): unknown {
  expect(reply.status).toBe(status);
  const body = reply.json as Record<string, unknown>;
  expect(Object.keys(body).filter((key) => key !== "page").sort()).toEqual(["data", "timestamp"]);
  expect(body.timestamp).toMatch(ISO_TIME);
  return body.data;
}

function expectError(reply: { status: number; json: unknown }, status: number, code: string): Record<string, unknown> {
  expect(reply.status).toBe(status);
  const body = reply.json as Record<string, unknown>;
  expect(Object.keys(body)).toEqual(["error", "detail", "code", "issues", "requestId", "timestamp"]);
  expect(body.code).toBe(code);
  expect(typeof body.detail).toBe("string");
  expect(typeof body.error).toBe("string");
  expect(body.requestId).toMatch(/^req-\d+$/);
  expect(body.timestamp).toMatch(ISO_TIME);
  return body;
}

describe("session and access", () => {
  const signedInEndpoints: [string, string, unknown?][] = [
    ["GET", "/v1/oauth/servers"],
    ["POST", "/v1/me/servers/refresh"],
    ["POST", "/v1/oauth/logout"],
    ["GET", "/v1/me/account"],
    ["GET", "/v1/servers/100/erlc/snapshot"],
    ["GET", "/v1/servers/100/erlc/players"],
    ["POST", "/v1/servers/100/erlc/command", { command: ":h hi" }],
    ["GET", "/v1/servers/100/events/stream"],
    ["GET", "/v1/servers/100/punishments?limit=25"],
    ["GET", "/v1/servers/100/punishments/types"],
    ["POST", "/v1/servers/100/punishments", { username: "Civ", type: "Warning", reason: "rdm" }],
    ["DELETE", "/v1/servers/100/punishments/x"],
    ["GET", "/v1/servers/100/map"],
    ["GET", "/v1/servers/100/discord-check?ids=501&fresh=true"],
    ["GET", "/v1/servers/100/roblox/headshots?ids=501"],
    ["GET", "/v1/servers/100/playtime/players/501"],
    ["GET", "/v1/servers/100/shifts/types"],
    ["GET", "/v1/servers/100/shifts/active"],
    ["GET", "/v1/servers/100/shifts/users/1?limit=20"],
    ["POST", "/v1/servers/100/shifts", { userId: "1" }],
    ["POST", "/v1/servers/100/shifts/users/1/end"],
    ["POST", "/v1/servers/100/shifts/users/1/break"],
    ["DELETE", "/v1/servers/100/shifts/users/1/break"],
    ["GET", "/v1/servers/100/members/1"],
    ["GET", "/v1/servers/100/sessions/active"],
  ];

  it.each(signedInEndpoints)("%s %s answers 401 without a session and with an expired one", async (method, path, json) => {
    for (const session of [undefined, "expired-token", "unknown-token"]) {
      expectError(await h.api(path, { method, json, session }), 401, "UNAUTHORIZED");
    }
  });

  it.each(signedInEndpoints.filter(([, path]) => path.startsWith("/v1/servers/")))(
    "%s %s answers 403 on a server the user is not staff of and 404 on an unknown one",
    async (method, path, json) => {
      expectError(await h.api(path.replace("/100/", "/300/"), { method, json, ...admin }), 403, "FORBIDDEN");
      expectError(await h.api(path.replace("/100/", "/999/"), { method, json, ...admin }), 404, "SERVER_NOT_FOUND");
    },
  );

  it("answers unknown paths and wrong methods with the error record", async () => {
    expectError(await h.api("/v1/nothing", admin), 404, "NOT_FOUND");
    expectError(await h.api("/v1/oauth/servers", { method: "DELETE", ...admin }), 405, "METHOD_NOT_ALLOWED");
  });

  it("answers a browser's preflight for any endpoint without recording it or spending a failure rule", async () => {
    h.fake.service.addFailure({ path: "/v1/oauth/servers", times: 1, action: { kind: "error", status: 500, code: "X" } });
    const preflight = await h.api("/v1/oauth/servers", {
      method: "OPTIONS",
      headers: { origin: "http://localhost:1420", "access-control-request-method": "GET", "access-control-request-headers": "x-session" },
    });
    expect(preflight.status).toBe(204);
    expect(preflight.headers["access-control-allow-headers"]).toBe("x-session");
    expect(preflight.headers["access-control-allow-origin"]).toBe("*");
    expect(h.fake.service.requests()).toEqual([]);
    expect((await h.api("/v1/oauth/servers", admin)).status).toBe(500);
  });

  it("lists the user's servers with their tier and department network", async () => {
    const data = expectEnvelope(await h.api("/v1/oauth/servers", admin));
    expect(data).toEqual([
      { id: "100", name: "Main", icon: "iconhash", tier: "admin" },
      { id: "200", name: "Dept", icon: null, tier: "staff", network: { role: "department", name: "Fire Dept", mainGuildId: "100" } },
    ]);
  });

  it("reports the linked Roblox account as a decimal string, or null", async () => {
    expect(expectEnvelope(await h.api("/v1/me/account", admin))).toMatchObject({ roblox: { id: "501" } });
    expect(expectEnvelope(await h.api("/v1/me/account", staff))).toMatchObject({ roblox: null });
  });

  it("answers refresh and logout with 204, and logout ends the session", async () => {
    const refresh = await h.api("/v1/me/servers/refresh", { method: "POST", ...admin });
    expect([refresh.status, refresh.text]).toEqual([204, ""]);
    const logout = await h.api("/v1/oauth/logout", { method: "POST", ...admin });
    expect(logout.status).toBe(204);
    expectError(await h.api("/v1/oauth/servers", admin), 401, "UNAUTHORIZED");
  });

  it("passes meta through as the state holds it", async () => {
    h.fake.service.patchState({ meta: { minimumVersion: "1.0.0" } });
    expect(expectEnvelope(await h.api("/v1/meta"))).toEqual({ minimumVersion: "1.0.0" });
  });
});

describe("browser sign-in with a proof key", () => {
  const verifier = randomBytes(48).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");

  async function startSignIn(): Promise<string> {
    const data = expectEnvelope(await h.api(`/v1/oauth/desktop/authorize?challenge=${challenge}`)) as { url: string };
    const url = new URL(data.url);
    expect(url.host).toBe(h.fake.hosts.web);
    return `${url.pathname}${url.search}`;
  }

  it("sends the browser back with a ticket that redeems once, with the matching verifier only", async () => {
    h.fake.service.patchState({ signIn: { userId: "1" } });
    const browser = await h.call("web", await startSignIn());
    expect(browser.status).toBe(302);
    const link = new URL(String(browser.headers.location));
    expect(`${link.protocol}//${link.host}`).toBe("tolvo://auth");
    const ticket = link.searchParams.get("ticket")!;

    expectError(
      await h.api("/v1/oauth/desktop/redeem", { method: "POST", json: { ticket, verifier: randomBytes(48).toString("base64url") } }),
      400,
      "INVALID_VERIFIER",
    );
    const session = expectEnvelope(await h.api("/v1/oauth/desktop/redeem", { method: "POST", json: { ticket, verifier } })) as {
      session: string;
      expiresAt: number;
      user: unknown;
    };
    expect(session.user).toEqual({ id: "1", username: "ana", displayName: "Ana", avatar: "a_hash" });
    expect(session.expiresAt).toBeGreaterThan(1_700_000_000);
    expectEnvelope(await h.api("/v1/oauth/servers", { session: session.session }));
    expectError(await h.api("/v1/oauth/desktop/redeem", { method: "POST", json: { ticket, verifier } }), 400, "INVALID_TICKET");
  });

  it("comes back with the configured error instead of a ticket", async () => {
    h.fake.service.patchState({ signIn: { userId: "1", error: "CANCELLED" } });
    const browser = await h.call("web", await startSignIn());
    expect(browser.headers.location).toBe("tolvo://auth?error=CANCELLED");
  });

  it("refuses a challenge that is not 43 base64url characters, with the issues listed", async () => {
    const body = expectError(await h.api("/v1/oauth/desktop/authorize?challenge=short"), 400, "VALIDATION_ERROR");
    expect(body.issues).toEqual([{ path: ["challenge"], message: expect.any(String) }]);
  });

  it("refuses a ticket that is older than ten minutes", async () => {
    h.fake.service.patchState({ signIn: { userId: "1" } });
    await startSignIn();
    const { ticket } = h.fake.service.completeSignIn();
    h.fake.service.patchState({ now: 1_700_000_000 + 600 });
    expectError(await h.api("/v1/oauth/desktop/redeem", { method: "POST", json: { ticket, verifier } }), 400, "INVALID_TICKET");
  });
});

describe("game server endpoints", () => {
  it("gives the snapshot with every log and headshots of the players that have a completed image", async () => {
    const data = expectEnvelope(await h.api("/v1/servers/100/erlc/snapshot", admin)) as Record<string, unknown>;
    expect(Object.keys(data).sort()).toEqual(
      ["commandLogs", "emergencyCalls", "headshots", "joinLogs", "killLogs", "modCalls", "players", "queue", "status"].sort(),
    );
    expect(data.headshots).toEqual({ "501": expect.stringMatching(/^https:\/\/tr\.rbxcdn\.com\//) });
  });

  it("gives the players as the roster", async () => {
    const data = expectEnvelope(await h.api("/v1/servers/100/erlc/players", admin)) as { id: number; username: string }[];
    expect(data.map((player) => [player.id, player.username])).toEqual([[501, "AnaPlays"], [502, "Civ"]]);
  });

  it("passes malformed roster and account records through unchanged, for clients' decoding tests", async () => {
    const odd = [{ id: null, username: "NoId" }, { username: "Missing" }, { id: 7 }];
    h.fake.service.patchState({
      users: [{ id: "1", username: "ana", displayName: null, avatar: null, roblox: { id: 123 as unknown as string } }],
      servers: h.fake.service.getState().servers.map((server) => ({ ...server, erlc: { ...server.erlc, players: odd as never } })),
    });
    expect(expectEnvelope(await h.api("/v1/servers/100/erlc/players", admin))).toEqual(odd);
    expect(expectEnvelope(await h.api("/v1/me/account", admin))).toMatchObject({ roblox: { id: 123 } });
  });

  it.each([
    ["ERLC_KEY_MISSING", 424],
    ["ERLC_KEY_INVALID", 403],
    ["ERLC_SERVER_KEY_INVALID", 403],
    ["ERLC_RATE_LIMITED", 429],
  ])("fails every game-server endpoint with %s while the server has that problem", async (code, status) => {
    h.fake.service.patchState({
      servers: h.fake.service.getState().servers.map((server) => ({ ...server, erlcError: { status, code } })),
    });
    for (const [method, path, json] of [
      ["GET", "/v1/servers/100/erlc/snapshot"],
      ["GET", "/v1/servers/100/erlc/players"],
      ["POST", "/v1/servers/100/erlc/command", { command: ":h hi" }],
    ] as const) {
      const body = expectError(await h.api(path, { method, json, ...admin }), status, code);
      expect(body.detail).not.toBe("");
    }
    expectEnvelope(await h.api("/v1/servers/100/punishments/types", admin));
  });

  it("records in-game commands and replays a repeated idempotency key without running it twice", async () => {
    const send = () =>
      h.api("/v1/servers/100/erlc/command", { method: "POST", json: { command: ":kick Civ rdm" }, headers: { "idempotency-key": "k1" }, ...admin });
    expectEnvelope(await send());
    const again = await send();
    expectEnvelope(again);
    expect(again.headers["idempotent-replayed"]).toBe("true");
    expect(h.fake.service.getState().servers[0]!.commands).toEqual([{ command: ":kick Civ rdm", userId: "1", at: 1_700_000_000 }]);
    expectError(await h.api("/v1/servers/100/erlc/command", { method: "POST", json: { command: " " }, ...admin }), 400, "VALIDATION_ERROR");
  });
});

describe("punishment logs", () => {
  const create = (json: unknown, options: { session?: string; key?: string } = admin) =>
    h.api("/v1/servers/100/punishments", {
      method: "POST",
      json,
      session: options.session,
      headers: options.key ? { "idempotency-key": options.key } : {},
    });

  it("creates logs that list newest first, filtered by username in any case, paged by an opaque cursor", async () => {
    for (let i = 0; i < 3; i++) {
      h.fake.service.patchState({ now: 1_700_000_000 + i });
      expectEnvelope(await create({ username: "Civ", type: "Warning", reason: `r${i}`, robloxId: "502" }), 201);
    }
    expectEnvelope(await create({ username: "Other", type: "Kick", reason: "x", proof: "https://e.example/p.png" }), 201);

    const first = await h.api("/v1/servers/100/punishments?username=civ&limit=2", admin);
    const firstPage = first.json as { data: { reason: string; previous: number; moderator: string }[]; page: { hasMore: boolean; cursor: string } };
    expect(firstPage.data.map((p) => [p.reason, p.previous])).toEqual([["r2", 2], ["r1", 1]]);
    expect(firstPage.data[0]!.moderator).toBe("Ana");
    expect(firstPage.page.hasMore).toBe(true);

    const second = await h.api(`/v1/servers/100/punishments?username=civ&limit=2&cursor=${firstPage.page.cursor}`, admin);
    expect(second.json).toMatchObject({ data: [{ reason: "r0", previous: 0 }], page: { hasMore: false, cursor: null } });
    expectError(await h.api("/v1/servers/100/punishments?cursor=bogus", admin), 400, "INVALID_CURSOR");
    expectError(await h.api("/v1/servers/100/punishments?limit=0", admin), 400, "VALIDATION_ERROR");
  });

  it("lists every missing or wrong field as an issue", async () => {
    const body = expectError(await create({ username: "", type: "Nope", robloxId: "12a" }), 400, "VALIDATION_ERROR");
    expect((body.issues as { path: string[] }[]).map((issue) => issue.path[0]).sort()).toEqual(["reason", "robloxId", "type", "username"]);
    expectError(await h.api("/v1/servers/100/punishments", { method: "POST", body: "{oops", ...admin }), 400, "INVALID_JSON");
  });

  it("creates once per idempotency key and again for a new key", async () => {
    const input = { username: "Civ", type: "Warning", reason: "spam" };
    const a = expectEnvelope(await create(input, { ...admin, key: "same" }), 201);
    const b = expectEnvelope(await create(input, { ...admin, key: "same" }), 201);
    expect(b).toEqual(a);
    expectEnvelope(await create(input, { ...admin, key: "other" }), 201);
    expect(h.fake.service.getState().servers[0]!.punishments).toHaveLength(2);
  });

  it("lets admins delete but not staff", async () => {
    const { id } = expectEnvelope(await create({ username: "Civ", type: "Warning", reason: "spam" }), 201) as { id: string };
    expectError(await h.api(`/v1/servers/100/punishments/${id}`, { method: "DELETE", ...staff }), 403, "FORBIDDEN");
    expect((await h.api(`/v1/servers/100/punishments/${id}`, { method: "DELETE", ...admin })).status).toBe(204);
    expectError(await h.api(`/v1/servers/100/punishments/${id}`, { method: "DELETE", ...admin }), 404, "PUNISHMENT_NOT_FOUND");
  });
});

describe("shifts", () => {
  const at = (now: number) => h.fake.service.patchState({ now });
  const post = (path: string, json?: unknown) => h.api(`/v1/servers/100/shifts${path}`, { method: "POST", json, ...admin });

  it("counts duration without breaks and freezes it while on break", async () => {
    at(1000);
    expect(expectEnvelope(await post("", { userId: "1" }), 201)).toMatchObject({ type: "Patrol", nickname: "Ana", active: true });
    expectError(await post("", { userId: "1" }), 409, "SHIFT_ALREADY_ACTIVE");
    at(1100);
    expect(expectEnvelope(await post("/users/1/break"))).toMatchObject({ onBreak: true, durationSeconds: 100 });
    expectError(await post("/users/1/break"), 409, "ALREADY_ON_BREAK");
    at(1160);
    expect(expectEnvelope(await h.api("/v1/servers/100/shifts/active", admin))).toMatchObject([{ userId: "1", durationSeconds: 100 }]);
    expect(expectEnvelope(await h.api("/v1/servers/100/shifts/users/1/break", { method: "DELETE", ...admin }))).toMatchObject({
      onBreak: false,
      breakSeconds: 60,
    });
    at(1200);
    expect(expectEnvelope(await post("/users/1/end"))).toMatchObject({ active: false, durationSeconds: 140 });
    expectError(await post("/users/1/end"), 404, "NO_ACTIVE_SHIFT");
    expect(expectEnvelope(await h.api("/v1/servers/100/shifts/active", admin))).toEqual([]);
  });

  it("pages a user's shifts newest first with the default limit of 20", async () => {
    for (let i = 0; i < 22; i++) {
      at(1000 + i * 10);
      await post("", { userId: "2", type: "Patrol" });
      await post("/users/2/end");
    }
    const reply = await h.api("/v1/servers/100/shifts/users/2", admin);
    const body = reply.json as { data: { startedAt: number }[]; page: { hasMore: boolean } };
    expect(body.data).toHaveLength(20);
    expect(body.data[0]!.startedAt).toBe(1210);
    expect(body.page.hasMore).toBe(true);
  });

  it("refuses an unknown shift type", async () => {
    expectError(await post("", { userId: "1", type: "Nope" }), 400, "VALIDATION_ERROR");
  });
});

describe("server records", () => {
  it("answers the Discord check from the state, not_linked by default", async () => {
    h.fake.service.patchState({
      servers: h.fake.service.getState().servers.map((server) => ({ ...server, discord: { "501": "in_server" as const } })),
    });
    expect(expectEnvelope(await h.api("/v1/servers/100/discord-check?ids=501&fresh=true", admin))).toMatchObject({
      players: [{ status: "in_server" }],
    });
    expect(expectEnvelope(await h.api("/v1/servers/100/discord-check?ids=9&fresh=true", admin))).toMatchObject({
      players: [{ status: "not_linked" }],
    });
  });

  it("gives headshots only for ids with a completed image, and refuses more than 100 ids", async () => {
    expect(expectEnvelope(await h.api("/v1/servers/100/roblox/headshots?ids=501%2C502%2C9", admin))).toEqual({
      "501": expect.any(String),
    });
    const ids = Array.from({ length: 101 }, (_, i) => i + 1).join(",");
    expectError(await h.api(`/v1/servers/100/roblox/headshots?ids=${ids}`, admin), 400, "VALIDATION_ERROR");
  });

  it("gives members from the member list or the staff, and 404 otherwise", async () => {
    expect(expectEnvelope(await h.api("/v1/servers/100/members/2", admin))).toEqual({ id: "2", displayName: "ben", avatar: null });
    expectError(await h.api("/v1/servers/100/members/77", admin), 404, "MEMBER_NOT_FOUND");
  });

  it("gives the map when set, the active session or null, and zero playtime for an unknown player", async () => {
    expectError(await h.api("/v1/servers/100/map", admin), 404, "MAP_NOT_FOUND");
    expect(expectEnvelope(await h.api("/v1/servers/100/sessions/active", admin))).toBeNull();
    expect(expectEnvelope(await h.api("/v1/servers/100/playtime/players/7", admin))).toEqual({
      totalSeconds: 0,
      inServer: false,
      liveSeconds: 0,
    });
    const map = { images: { fall: { postals: "https://x/p.png", blank: "https://x/b.png" } }, season: "fall", postals: true, zones: [] };
    h.fake.service.patchState({
      servers: h.fake.service.getState().servers.map((server) => ({ ...server, map, activeSession: { id: "s1", state: "poll" } })),
    });
    expect(expectEnvelope(await h.api("/v1/servers/100/map", admin))).toEqual(map);
    expect(expectEnvelope(await h.api("/v1/servers/100/sessions/active", admin))).toEqual({ id: "s1", state: "poll" });
  });
});

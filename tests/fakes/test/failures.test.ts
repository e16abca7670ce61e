import { beforeEach, describe, expect, it } from "vitest";
import { BASE_STATE, useFake } from "./harness.ts";

const h = useFake();
const admin = { session: "admin-token" };
const players = "/v1/servers/100/erlc/players";

beforeEach(() => {
  h.fake.service.setState(structuredClone(BASE_STATE));
});

async function statuses(count: number, path = players): Promise<number[]> {
  const seen: number[] = [];
  for (let i = 0; i < count; i++) seen.push((await h.api(path, admin)).status);
  return seen;
}

describe("failure rules", () => {
  it("answers with the service's error record, status and code as injected", async () => {
    h.fake.service.addFailure({ path: players, action: { kind: "error", status: 401, code: "UNAUTHORIZED", detail: "Signed out." } });
    const reply = await h.api(players, admin);
    expect(reply.status).toBe(401);
    expect(reply.json).toMatchObject({ error: "Unauthorized", detail: "Signed out.", code: "UNAUTHORIZED", issues: null });
  });

  it("lets the first `skip` calls through and fails the next `times` calls", async () => {
    h.fake.service.addFailure({ path: players, skip: 1, times: 2, action: { kind: "error", status: 500, code: "BOOM" } });
    expect(await statuses(5)).toEqual([200, 500, 500, 200, 200]);
    expect(h.fake.service.failureRules()[0]).toMatchObject({ seen: 5, applied: 2 });
  });

  it("matches by path pattern and method, leaving other routes alone", async () => {
    h.fake.service.addFailure({ method: "GET", path: "/v1/servers/:id/erlc/*", action: { kind: "error", status: 503, code: "DOWN" } });
    expect(await statuses(1)).toEqual([503]);
    expect(await statuses(1, "/v1/servers/100/erlc/snapshot")).toEqual([503]);
    expect(await statuses(1, "/v1/servers/100/shifts/types")).toEqual([200]);
    const post = await h.api("/v1/servers/100/erlc/command", { method: "POST", json: { command: ":h x" }, ...admin });
    expect(post.status).toBe(200);
  });

  it("uses the first rule that applies, and removing a rule restores the endpoint", async () => {
    const first = h.fake.service.addFailure({ path: players, times: 1, action: { kind: "error", status: 502, code: "ONE" } });
    h.fake.service.addFailure({ path: players, action: { kind: "error", status: 503, code: "TWO" } });
    expect(await statuses(2)).toEqual([502, 503]);
    h.fake.service.removeFailure(h.fake.service.failureRules()[1]!.id);
    expect(first.applied).toBe(1);
    expect(await statuses(1)).toEqual([200]);
  });

  it("sends an HTML page, or JSON cut short", async () => {
    h.fake.service.addFailure({ path: players, times: 1, action: { kind: "raw", status: 502, body: "<html>Bad gateway</html>" } });
    h.fake.service.addFailure({ path: players, times: 1, action: { kind: "badJson" } });
    const html = await h.api(players, admin);
    expect([html.status, html.headers["content-type"], html.text]).toEqual([502, "text/html; charset=utf-8", "<html>Bad gateway</html>"]);
    const cut = await h.api(players, admin);
    expect(cut.status).toBe(200);
    expect(cut.headers["content-type"]).toMatch(/^application\/json/);
    expect(cut.json).toBeUndefined();
  });

  it("drops the connection without a reply", async () => {
    h.fake.service.addFailure({ path: players, times: 1, action: { kind: "drop" } });
    await expect(h.api(players, admin)).rejects.toThrow();
    expect(await statuses(1)).toEqual([200]);
  });

  it.each([
    ["with its length", false],
    ["without a Content-Length, chunked", true],
  ])("sends a raw body slowly %s", async (_name, withoutLength) => {
    const body = "package ".repeat(750); // 6,000 bytes: a 2,000-byte slice every 100 ms
    h.fake.service.addFailure({ host: "web", path: "/releases/slow.tar.gz", action: { kind: "raw", status: 200, body, contentType: "application/octet-stream", bytesPerSecond: 20_000, withoutLength } });
    const started = performance.now();
    const reply = await h.call("web", "/releases/slow.tar.gz");
    expect(performance.now() - started).toBeGreaterThanOrEqual(280);
    expect(reply.text).toBe(body);
    expect(reply.headers["content-length"]).toBe(withoutLength ? undefined : "6000");
    expect(reply.headers["transfer-encoding"]).toBe(withoutLength ? "chunked" : undefined);
  });

  it("sends a base64 body as the bytes it stands for, and refuses another encoding", async () => {
    const bytes = "tar\u0000package";
    h.fake.service.addFailure({ host: "web", path: "/releases/binary.tar.gz", action: { kind: "raw", status: 200, body: Buffer.from(bytes).toString("base64"), encoding: "base64", contentType: "application/octet-stream" } });
    const reply = await h.call("web", "/releases/binary.tar.gz");
    expect([reply.text, reply.headers["content-length"]]).toEqual([bytes, "11"]);
    const refused = await h.control("POST", "failures", { action: { kind: "raw", status: 200, body: "", encoding: "hex" } });
    expect(refused.status).toBe(400);
  });

  it.each([0, 1.5, "fast"])("refuses %j bytes per second", async (bytesPerSecond) => {
    const reply = await h.control("POST", "failures", { action: { kind: "raw", status: 200, body: "", bytesPerSecond } });
    expect(reply.status).toBe(400);
  });

  it("stalls forever so the client times out, or answers normally after a delay", async () => {
    h.fake.service.addFailure({ path: players, times: 1, action: { kind: "stall" } });
    await expect(h.api(players, { ...admin, timeoutMs: 300 })).rejects.toThrow(/no reply/);
    h.fake.service.addFailure({ path: players, times: 1, action: { kind: "stall", ms: 50 } });
    expect(await statuses(1)).toEqual([200]);
  });

  it("records the rule that answered a request", async () => {
    const rule = h.fake.service.addFailure({ path: players, times: 1, action: { kind: "error", status: 500, code: "X" } });
    await statuses(2);
    expect(h.fake.service.requests({ path: players }).map((entry) => entry.injected)).toEqual([rule.id, null]);
  });

  it.each([
    [{ action: { kind: "explode" } }, "action.kind"],
    [{ action: { kind: "error", status: 700, code: "X" } }, "status"],
    [{ action: { kind: "error", status: 500 } }, "code"],
    [{ times: -1, action: { kind: "drop" } }, "times"],
    [{ path: 5, action: { kind: "drop" } }, "path"],
  ])("refuses the malformed rule %j", (rule, mention) => {
    expect(() => h.fake.service.addFailure(rule as never)).toThrow(mention);
  });
});

describe("failures per host", () => {
  it("fails the mirror's users API while the Roblox host still answers", async () => {
    h.fake.service.addFailure({ host: "robloxMirrorUsers", action: { kind: "error", status: 404, code: "3", detail: "Not here" } });
    const mirror = await h.call("robloxMirrorUsers", "/v1/users/501");
    expect([mirror.status, mirror.json]).toEqual([404, { errors: [{ code: 3, message: "Not here" }] }]);
    const roblox = await h.call("robloxUsers", "/v1/users/501");
    expect(roblox.status).toBe(200);
  });

  it("accepts a host name as well as a host role", async () => {
    h.fake.service.addFailure({ host: h.fake.hosts.robloxThumbnails, action: { kind: "error", status: 500, code: "0" } });
    const path = "/v1/users/avatar-headshot?userIds=501&size=150x150&format=Png&isCircular=false";
    expect((await h.call("robloxThumbnails", path)).status).toBe(500);
    expect((await h.call("robloxMirrorThumbnails", path)).status).toBe(200);
  });
});

import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { fakeRequest } from "../src/index.ts";
import { BASE_STATE, useFake } from "./harness.ts";

const h = useFake();

describe("control API over HTTPS", () => {
  it("replaces, patches and reads the state, filling defaults", async () => {
    const put = await h.control("PUT", "state", { users: [{ id: "1", username: "ana" }], servers: [{ id: "100", staff: { "1": "admin" } }] });
    expect(put.status).toBe(200);
    expect(put.json).toMatchObject({
      users: [{ id: "1", username: "ana", displayName: null, avatar: null, roblox: null }],
      servers: [{ id: "100", name: "Server 100", erlcError: null, erlc: { players: [], queue: [] } }],
      stream: { heartbeatMs: 15000, heartbeatOnConnect: true },
    });
    await h.control("PATCH", "state", { now: 1234 });
    const state = (await h.control("GET", "state")).json as { now: number; users: unknown[] };
    expect([state.now, state.users.length]).toEqual([1234, 1]);
  });

  it("makes sessions that the service accepts", async () => {
    await h.control("PUT", "state", BASE_STATE);
    const made = await h.control("POST", "sessions", { userId: "2" });
    expect(made.status).toBe(201);
    const { token } = made.json as { token: string };
    expect((await h.api("/v1/oauth/servers", { session: token })).status).toBe(200);
    expect((await h.control("POST", "sessions", { userId: "nobody" })).json).toMatchObject({ code: "UNKNOWN_USER" });
  });

  it("records method, path, query, headers and body, without its own requests, and filters them", async () => {
    await h.control("PUT", "state", BASE_STATE);
    await h.api("/v1/servers/100/punishments?username=a+b&limit=25", { session: "admin-token" });
    await h.api("/v1/servers/100/punishments", {
      method: "POST",
      session: "admin-token",
      headers: { "idempotency-key": "key-1" },
      json: { username: "Civ", type: "Warning", reason: "x" },
    });
    await h.call("robloxMirrorUsers", "/v1/users/501");

    const all = (await h.control("GET", "requests")).json as { method: string; path: string }[];
    expect(all.map((entry) => `${entry.method} ${entry.path}`)).toEqual([
      "GET /v1/servers/100/punishments",
      "POST /v1/servers/100/punishments",
      "GET /v1/users/501",
    ]);
    const posts = (await h.control("GET", "requests?method=post&path=/v1/servers/:id/punishments")).json as Record<string, unknown>[];
    expect(posts).toHaveLength(1);
    expect(posts[0]).toMatchObject({
      host: h.fake.hosts.api,
      headers: { "idempotency-key": "key-1", "x-session": "admin-token", "content-type": "application/json" },
      body: '{"username":"Civ","type":"Warning","reason":"x"}',
      json: { username: "Civ", type: "Warning", reason: "x" },
    });
    const gets = (await h.control("GET", "requests?host=api&method=GET")).json as Record<string, unknown>[];
    expect(gets[0]).toMatchObject({ query: { username: "a b", limit: "25" }, rawQuery: "username=a+b&limit=25", body: null });
    expect(((await h.control("GET", `requests?host=${h.fake.hosts.robloxMirrorUsers}`)).json as unknown[]).length).toBe(1);

    await h.control("DELETE", "requests");
    expect((await h.control("GET", "requests")).json).toEqual([]);
  });

  it("adds, lists and removes failure rules, and refuses malformed ones with the error record", async () => {
    const added = await h.control("POST", "failures", { path: "/v1/meta", action: { kind: "error", status: 503, code: "DOWN" } });
    expect(added.status).toBe(201);
    const { id } = added.json as { id: string };
    expect((await h.api("/v1/meta")).status).toBe(503);
    expect((await h.control("GET", "failures")).json).toMatchObject([{ id, seen: 1, applied: 1 }]);
    expect((await h.control("DELETE", `failures/${id}`)).status).toBe(200);
    expect((await h.control("DELETE", `failures/${id}`)).status).toBe(404);
    expect((await h.api("/v1/meta")).status).toBe(200);
    const bad = await h.control("POST", "failures", { action: { kind: "nope" } });
    expect([bad.status, (bad.json as { code: string }).code]).toEqual([400, "INVALID_FAILURE_RULE"]);
  });

  it("pushes events and closes streams, reporting how many streams it reached", async () => {
    await h.control("PUT", "state", BASE_STATE);
    expect((await h.control("POST", "servers/100/events", { event: "join", data: {} })).json).toEqual({ delivered: 0 });
    expect((await h.control("POST", "servers/100/events", { raw: "event: x\n" })).json).toEqual({ delivered: 0 });
    expect((await h.control("POST", "servers/100/events", {})).status).toBe(400);
    expect((await h.control("POST", "servers/100/streams/close")).json).toEqual({ closed: 0 });
    expect((await h.control("GET", "streams")).json).toEqual({});
  });

  it("completes the latest browser sign-in and gives the deep link with its ticket", async () => {
    await h.control("PUT", "state", { ...BASE_STATE, signIn: { userId: "1" } });
    expect((await h.control("POST", "sign-in/complete")).status).toBe(404);
    await h.api(`/v1/oauth/desktop/authorize?challenge=${"a".repeat(43)}`);
    const done = (await h.control("POST", "sign-in/complete")).json as { link: string; ticket: string };
    expect(done.link).toBe(`tolvo://auth?ticket=${done.ticket}`);
  });

  it("resets state, rules and the log", async () => {
    await h.control("PUT", "state", BASE_STATE);
    await h.control("POST", "failures", { action: { kind: "drop" }, path: "/nowhere" });
    await h.api("/v1/meta");
    await h.control("POST", "reset");
    expect((await h.control("GET", "state")).json).toMatchObject({ users: [], servers: [] });
    expect((await h.control("GET", "failures")).json).toEqual([]);
    expect((await h.control("GET", "requests")).json).toEqual([]);
  });
});

describe("the fake as its own process", () => {
  const root = fileURLToPath(new URL("..", import.meta.url));

  function startProcess(args: string[]) {
    const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts", ...args], { cwd: root, stdio: ["pipe", "pipe", "pipe"] });
    const exited = new Promise<number | null>((resolve) => child.on("exit", resolve));
    const readyLine = new Promise<string>((resolve, reject) => {
      let out = "";
      child.stdout.on("data", (chunk: Buffer) => {
        out += chunk.toString();
        if (out.includes("\n")) resolve(out.slice(0, out.indexOf("\n")));
      });
      child.on("exit", (code) => reject(new Error(`the fake exited with ${code}`)));
    });
    return { child, exited, readyLine };
  }

  it("prints one JSON line with the port and the CA path, serves HTTPS trusted by that CA only, and stops on SIGTERM", async () => {
    const caPath = join(mkdtempSync(join(tmpdir(), "tolvo-fake-cli-")), "nested", "ca.pem");
    const { child, exited, readyLine } = startProcess(["--port", "0", "--ca-out", caPath]);
    try {
      const ready = JSON.parse(await readyLine) as { port: number; caPath: string; hosts: Record<string, string> };
      expect(ready.caPath).toBe(caPath);
      expect(ready.port).toBeGreaterThan(0);
      const caPem = readFileSync(caPath, "utf8");
      const meta = await fakeRequest({ port: ready.port, caPem, host: ready.hosts.api!, path: "/v1/meta" });
      expect(meta.status).toBe(200);
      await expect(fakeRequest({ port: ready.port, caPem: h.fake.caPem, host: ready.hosts.api!, path: "/v1/meta" })).rejects.toThrow(
        /certificate/,
      );
      child.kill("SIGTERM");
      expect(await exited).toBe(0);
    } finally {
      child.kill("SIGKILL");
    }
  });

  it("stops when its standard input closes, if asked to", async () => {
    const { child, exited, readyLine } = startProcess(["--exit-with-stdin"]);
    try {
      expect(JSON.parse(await readyLine)).toMatchObject({ port: expect.any(Number), caPath: expect.stringMatching(/ca\.pem$/) });
      child.stdin.end();
      expect(await exited).toBe(0);
    } finally {
      child.kill("SIGKILL");
    }
  });
});

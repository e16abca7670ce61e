// Starts one fake per test file and gives short ways to call it as each host over real HTTPS.
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach } from "vitest";
import { fakeRequest, startFakeService, type FakeReply, type HostRole, type RunningFake, type StateInput } from "../src/index.ts";

export interface CallOptions {
  method?: string;
  session?: string;
  headers?: Record<string, string>;
  json?: unknown;
  body?: string;
  timeoutMs?: number;
}

export interface Harness {
  fake: RunningFake;
  call(role: HostRole | string, path: string, options?: CallOptions): Promise<FakeReply>;
  api(path: string, options?: CallOptions): Promise<FakeReply>;
  control(method: string, path: string, json?: unknown): Promise<FakeReply>;
}

/** The fake with its CA read back from the file it wrote, so every call proves the CA file works. */
export function useFake(): Harness {
  const harness = {} as Harness;
  let caPem = "";
  beforeAll(async () => {
    const caPath = join(mkdtempSync(join(tmpdir(), "tolvo-fake-test-")), "ca.pem");
    harness.fake = await startFakeService({ caPath });
    caPem = readFileSync(caPath, "utf8");
  });
  afterAll(async () => {
    await harness.fake?.close();
  });
  beforeEach(() => harness.fake.service.reset());
  harness.call = (role, path, options = {}) => {
    const host = role in harness.fake.hosts ? harness.fake.hosts[role as HostRole] : role;
    const headers = { ...options.headers, ...(options.session ? { "x-session": options.session } : {}) };
    return fakeRequest({ port: harness.fake.port, caPem, host, path, headers, ...pick(options) });
  };
  harness.api = (path, options) => harness.call("api", path, options);
  harness.control = (method, path, json) => harness.call("api", `/__control/${path}`, { method, json });
  return harness;
}

function pick(options: CallOptions) {
  return { method: options.method, json: options.json, body: options.body, timeoutMs: options.timeoutMs };
}

export const ISO_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3})?Z$/;

/** A signed-in admin of server "100" with a linked Roblox account, and a staff member. */
export const BASE_STATE: StateInput = {
  users: [
    { id: "1", username: "ana", displayName: "Ana", avatar: "a_hash", roblox: { id: "501" } },
    { id: "2", username: "ben", displayName: null, avatar: null, roblox: null },
  ],
  sessions: [
    { token: "admin-token", userId: "1", expiresAt: 4_000_000_000 },
    { token: "staff-token", userId: "2", expiresAt: 4_000_000_000 },
    { token: "expired-token", userId: "1", expiresAt: 1_000 },
  ],
  servers: [
    {
      id: "100",
      name: "Main",
      icon: "iconhash",
      staff: { "1": "admin", "2": "staff" },
      erlc: {
        players: [
          { id: 501, username: "AnaPlays", team: "Police", callsign: "P-1", permission: "Server Administrator", staff: true },
          { id: 502, username: "Civ", team: null, callsign: null, permission: "Normal", staff: false },
        ],
      },
    },
    { id: "200", name: "Dept", staff: { "1": "staff" }, network: { role: "department", name: "Fire Dept", mainGuildId: "100" } },
    { id: "300", name: "Other", staff: {} },
  ],
  roblox: {
    users: [
      { id: 501, name: "AnaPlays", displayName: "Ana", hasVerifiedBadge: true, created: "2019-05-01T10:00:00.000Z", isBanned: false },
      { id: 502, name: "Civ", displayName: "Civ", hasVerifiedBadge: false, created: null, isBanned: true, headshot: { state: "Pending", imageUrl: null } },
    ],
  },
  now: 1_700_000_000,
};

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ServiceSession } from "./records";
import { SESSION_KEY, SessionStore } from "./session";

const NOW_S = 1_800_000_000;
const user = { id: "1", username: "ana", displayName: "Ana", avatar: null };
const record = { expiresAt: NOW_S + 3600, user, guildId: "100" };
const session = (token: string, extra: Partial<ServiceSession> = {}): ServiceSession => ({ ...record, session: token, ...extra });

describe("SessionStore", () => {
  let keychain: string | null;
  let keychainFails: { read?: boolean; write?: boolean };
  let invoke: ReturnType<typeof vi.fn>;
  let inShell: boolean;
  let nowMs: number;
  let errors: string[];

  beforeEach(() => {
    localStorage.clear();
    keychain = null;
    keychainFails = {};
    inShell = true;
    nowMs = NOW_S * 1000;
    errors = [];
    vi.spyOn(console, "error").mockImplementation((line: string) => void errors.push(line));
    invoke = vi.fn(async (command: string, args?: { token: string | null }) => {
      if (command === "session_token") {
        if (keychainFails.read) throw "Something went wrong. Try again. (E_RUNTIME)";
        return keychain;
      }
      if (keychainFails.write) throw "Something went wrong. Try again. (E_RUNTIME)";
      keychain = args?.token ?? null;
      return null;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const store = () => new SessionStore({ storage: () => localStorage, inShell: () => inShell, invoke: invoke as never, now: () => nowMs });
  const stored = () => JSON.parse(localStorage.getItem(SESSION_KEY) ?? "null") as Record<string, unknown> | null;
  const commands = () => invoke.mock.calls.map(([command]) => command);

  it("joins the stored record with the keychain's token", async () => {
    localStorage.setItem(SESSION_KEY, JSON.stringify(record));
    keychain = "tok";
    const sessions = store();
    await sessions.load();
    expect(sessions.current()).toEqual(session("tok"));
  });

  it("reads a record stored without a selected server as none selected", async () => {
    localStorage.setItem(SESSION_KEY, JSON.stringify({ expiresAt: record.expiresAt, user }));
    keychain = "tok";
    const sessions = store();
    await sessions.load();
    expect(sessions.current()).toEqual(session("tok", { guildId: null }));
  });

  it.each([
    ["a record without a keychain token", JSON.stringify(record), null, ["session_token"]],
    ["a keychain token without a record", null, "tok", []],
    ["expiresAt as text", JSON.stringify({ ...record, expiresAt: "soon" }), "tok", []],
    ["the value null", "null", "tok", []],
    ["broken JSON", "{expiresAt", "tok", []],
    ["a record without its user", JSON.stringify({ ...record, user: undefined }), "tok", []],
    ["a user without an id", JSON.stringify({ ...record, user: { username: "ana" } }), "tok", []],
  ])("loads %s as signed out, reading the keychain only with a record", async (_case, text, token, called) => {
    if (text !== null) localStorage.setItem(SESSION_KEY, text);
    keychain = token;
    const sessions = store();
    await sessions.load();
    expect(sessions.current()).toBeNull();
    expect(commands()).toEqual(called);
    expect(localStorage.getItem(SESSION_KEY)).toBe(text);
  });

  it("starts signed out when the keychain cannot be read, keeping the record", async () => {
    localStorage.setItem(SESSION_KEY, JSON.stringify(record));
    keychainFails.read = true;
    const sessions = store();
    await sessions.load();
    expect(sessions.current()).toBeNull();
    expect(errors).toEqual(["[auth] Could not read the keychain: Something went wrong. Try again. (E_RUNTIME)"]);
    expect(stored()).toEqual(record);
  });

  it("moves a token out of the record into the keychain", async () => {
    localStorage.setItem(SESSION_KEY, JSON.stringify(session("tok")));
    const sessions = store();
    await sessions.load();
    expect(keychain).toBe("tok");
    expect(stored()).toEqual(record);
    expect(sessions.current()?.session).toBe("tok");
  });

  it("keeps a token whose move failed in the record, also through a change of server", async () => {
    localStorage.setItem(SESSION_KEY, JSON.stringify(session("tok")));
    keychainFails.write = true;
    const sessions = store();
    await sessions.load();
    expect(stored()).toEqual(session("tok"));
    await sessions.set(session("tok", { guildId: "200" }));
    expect(stored()).toEqual(session("tok", { guildId: "200" }));
    keychainFails.write = false;
    await store().load();
    expect(keychain).toBe("tok");
    expect(stored()).toEqual({ ...record, guildId: "200" });
  });

  it("rewrites the record at once without a keychain call when only the server changes", async () => {
    localStorage.setItem(SESSION_KEY, JSON.stringify(record));
    keychain = "tok";
    const sessions = store();
    await sessions.load();
    invoke.mockClear();
    void sessions.set(session("tok", { guildId: "300" }));
    expect(stored()).toEqual({ ...record, guildId: "300" });
    expect(invoke).not.toHaveBeenCalled();
  });

  it("writes the keychain before the record on sign-in and sign-out", async () => {
    const sessions = store();
    const signIn = sessions.set(session("new", { guildId: null }));
    expect(sessions.current()?.session).toBe("new");
    expect(stored()).toBeNull();
    await signIn;
    expect(keychain).toBe("new");
    expect(stored()).toEqual({ ...record, guildId: null });
    const signOut = sessions.set(null);
    expect(stored()).not.toBeNull();
    await signOut;
    expect(keychain).toBeNull();
    expect(stored()).toBeNull();
  });

  it("writes only the record of the latest of two quick changes", async () => {
    const sessions = store();
    let release!: () => void;
    invoke.mockImplementationOnce(() => new Promise<null>((resolve) => (release = () => resolve(null))));
    const first = sessions.set(session("one"));
    const second = sessions.set(null);
    await second;
    release();
    await first;
    expect(stored()).toBeNull();
  });

  const changes: [string, ServiceSession | null | "reload", string | null][] = [
    ["a sign-in", session("new"), "new"],
    ["a sign-out", null, null],
    ["a newer load that finds no record", "reload", null],
  ];
  it.each(changes)("lets %s made while a load awaits the keychain stand", async (_case, change, expected) => {
    localStorage.setItem(SESSION_KEY, JSON.stringify(record));
    keychain = "old";
    let answer!: (token: string | null) => void;
    invoke.mockImplementationOnce(() => new Promise<string | null>((resolve) => (answer = resolve)));
    const sessions = store();
    const loading = sessions.load();
    if (change === "reload") {
      localStorage.removeItem(SESSION_KEY);
      await sessions.load();
    } else {
      await sessions.set(change);
    }
    answer("old");
    await loading;
    expect(sessions.current()?.session ?? null).toBe(expected);
  });

  it("stays signed in on this page when the keychain write fails at sign-in", async () => {
    keychainFails.write = true;
    const sessions = store();
    await sessions.set(session("new"));
    expect(sessions.current()?.session).toBe("new");
    expect(stored()).toEqual(record);
    expect(errors).toEqual(["[auth] Could not update the keychain: Something went wrong. Try again. (E_RUNTIME)"]);
  });

  it("stops giving an expired session without clearing it", async () => {
    const sessions = store();
    await sessions.set(session("tok"));
    nowMs = (record.expiresAt + 1) * 1000;
    expect(sessions.current()).toBeNull();
    nowMs = (record.expiresAt - 1) * 1000;
    expect(sessions.current()?.session).toBe("tok");
  });

  it("keeps the whole record, token included, outside the shell", async () => {
    inShell = false;
    const sessions = store();
    await sessions.set(session("tok"));
    expect(stored()).toEqual(session("tok"));
    const again = store();
    await again.load();
    expect(again.current()).toEqual(session("tok"));
    expect(invoke).not.toHaveBeenCalled();
  });
});

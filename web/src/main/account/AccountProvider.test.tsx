import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { syntheticApiError } from "../../api/apiError";
import type { ServerInfo, ServiceSession } from "../../api/records";
import { VERIFIER_KEY } from "./pendingVerifier";

const shell = vi.hoisted(() => ({ current: null as string[] | null | Promise<string[] | null>, listeners: [] as ((urls: string[]) => void)[] }));
const store = vi.hoisted(() => ({ session: null as ServiceSession | null, reloadListeners: new Set<() => void>() }));
const fakeApi = vi.hoisted(() => ({
  auth: {
    desktopAuthorize: vi.fn(),
    redeem: vi.fn(),
    servers: vi.fn(),
    refreshServers: vi.fn(),
    logout: vi.fn(),
  },
}));

vi.mock("@shell", async (original) => ({
  ...(await original<typeof import("@shell")>()),
  isInShell: () => true,
  invoke: vi.fn(async () => null),
  deepLink: {
    getCurrent: async () => shell.current,
    onOpenUrl: async (handler: (urls: string[]) => void) => {
      shell.listeners.push(handler);
      return () => undefined;
    },
  },
}));
vi.mock("../../api/api", () => ({ api: fakeApi, API_BASE_URL: "https://api.test" }));
vi.mock("../../api/sessionStore", () => ({
  currentSession: () => store.session,
  setSession: async (next: ServiceSession | null) => {
    store.session = next;
  },
  onSessionReloaded: (listener: () => void) => {
    store.reloadListeners.add(listener);
    return () => store.reloadListeners.delete(listener);
  },
}));
vi.mock("../../shared/frontendLog", () => ({ log: vi.fn(), logError: vi.fn(), logNotice: vi.fn() }));

const { AccountProvider, useAccount } = await import("./AccountProvider");

const USER = { id: "1", username: "ana", displayName: "Ana", avatar: null };
const session = (guildId: string | null = null): ServiceSession => ({ session: "tok", expiresAt: 4_000_000_000, user: USER, guildId });
const server = (id: string): ServerInfo => ({ id, name: `S${id}`, icon: null, tier: "staff" });
const wrapper = ({ children }: { children: ReactNode }) => <AccountProvider>{children}</AccountProvider>;
const deliver = (urls: string[]) => act(() => shell.listeners.forEach((listener) => listener(urls)));
const pending = (at = Date.now()) => localStorage.setItem(VERIFIER_KEY, JSON.stringify({ value: "verifier", at }));

beforeEach(() => {
  localStorage.clear();
  store.reloadListeners.clear();
  shell.current = null;
  shell.listeners = [];
  store.session = null;
  for (const call of Object.values(fakeApi.auth)) call.mockReset();
  fakeApi.auth.servers.mockResolvedValue([server("100")]);
  fakeApi.auth.logout.mockResolvedValue(undefined);
});
afterEach(() => vi.useRealTimers());

describe("other windows", () => {
  it("follows another window's sign-in and sign-out once the page has reloaded the session", async () => {
    const { result } = renderHook(() => useAccount(), { wrapper });
    expect(result.current.status).toBe("signedOut");
    const reloaded = () => act(() => store.reloadListeners.forEach((listener) => listener()));
    store.session = session();
    reloaded();
    expect(result.current.status).toBe("signedIn");
    expect(result.current.user).toEqual(USER);
    store.session = null;
    reloaded();
    expect(result.current.status).toBe("signedOut");
  });
});

describe("signing in", () => {
  it("redeems a ticket once, whether it comes at start, through the event or both", async () => {
    pending();
    shell.current = ["tolvo://auth?ticket=t1"];
    fakeApi.auth.redeem.mockResolvedValue({ session: "tok", expiresAt: 4_000_000_000, user: USER });
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(result.current.status).toBe("signedIn"));
    deliver(["tolvo://auth?ticket=t1"]);
    expect(fakeApi.auth.redeem).toHaveBeenCalledTimes(1);
    expect(fakeApi.auth.redeem).toHaveBeenCalledWith("t1", "verifier");
    expect(store.session?.guildId).toBeNull();
    expect(localStorage.getItem(VERIFIER_KEY)).toBeNull();
    await waitFor(() => expect(result.current.servers).toEqual([server("100")]));
  });

  it("takes the links the program was opened with once it follows new ones, unless a newer link came first", async () => {
    pending();
    let answer: (links: string[] | null) => void = () => undefined;
    shell.current = new Promise((resolve) => (answer = resolve));
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(shell.listeners.length).toBeGreaterThan(0));
    deliver(["tolvo://auth?error=CANCELLED"]);
    await act(async () => answer(["tolvo://auth?ticket=older"]));
    expect(fakeApi.auth.redeem).not.toHaveBeenCalled();
    expect(result.current).toMatchObject({ status: "signedOut", error: "Sign-in was cancelled in Discord." });
  });

  it("tells the user a ticket came too late when the verifier is ten minutes old", async () => {
    pending(Date.now() - 600_000);
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(shell.listeners.length).toBeGreaterThan(0));
    deliver(["tolvo://auth?ticket=late"]);
    await waitFor(() => expect(result.current.error).toBe("Sign-in took too long to come back. Try again from here."));
    expect(result.current.status).toBe("signedOut");
    expect(fakeApi.auth.redeem).not.toHaveBeenCalled();
  });

  it("ignores a late ticket silently while someone is signed in", async () => {
    store.session = session();
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(shell.listeners.length).toBeGreaterThan(0));
    deliver(["tolvo://auth?ticket=late"]);
    expect(result.current).toMatchObject({ status: "signedIn", error: null });
  });

  it("never lets an error link sign out a signed-in user, and acts on it while signing in", async () => {
    store.session = session();
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(shell.listeners.length).toBeGreaterThan(0));
    deliver(["tolvo://auth?error=CANCELLED"]);
    expect(result.current).toMatchObject({ status: "signedIn", error: null });

    fakeApi.auth.desktopAuthorize.mockResolvedValue({ url: "https://web.test/desktop/sign-in" });
    await act(() => result.current.signIn());
    expect(result.current.status).toBe("signingIn");
    deliver(["not a link", "tolvo://other?error=x", "tolvo://auth?error=CANCELLED"]);
    expect(result.current).toMatchObject({ status: "signedOut", error: "Sign-in was cancelled in Discord." });
  });

  it.each([
    ["CANCELLED", "Sign-in was cancelled in Discord."],
    ["ACCESS_DENIED", "Sign-in didn't finish. Try again from here."],
  ])("acts on the error link %s while signed out with no sign-in pending, replacing an old error text", async (error, text) => {
    fakeApi.auth.desktopAuthorize.mockRejectedValue(syntheticApiError(503, "Unavailable", "Sign-in is down for a moment.", "DOWN"));
    const { result } = renderHook(() => useAccount(), { wrapper });
    await act(() => result.current.signIn());
    localStorage.removeItem(VERIFIER_KEY);
    expect(result.current).toMatchObject({ status: "signedOut", error: "Sign-in is down for a moment." });
    deliver([`tolvo://auth?error=${error}`]);
    expect(result.current).toMatchObject({ status: "signedOut", error: text });
  });

  it("sends a 43-character challenge and keeps the verifier for the ticket", async () => {
    fakeApi.auth.desktopAuthorize.mockResolvedValue({ url: "https://web.test/desktop/sign-in" });
    const { result } = renderHook(() => useAccount(), { wrapper });
    await act(() => result.current.signIn());
    expect(fakeApi.auth.desktopAuthorize.mock.calls[0]?.[0]).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(JSON.parse(localStorage.getItem(VERIFIER_KEY) ?? "{}").value).toHaveLength(64);
  });

  it("shows why a sign-in could not start", async () => {
    fakeApi.auth.desktopAuthorize.mockRejectedValue(syntheticApiError(503, "Unavailable", "Sign-in is down for a moment.", "DOWN"));
    const { result } = renderHook(() => useAccount(), { wrapper });
    await act(() => result.current.signIn());
    expect(result.current).toMatchObject({ status: "signedOut", error: "Sign-in is down for a moment." });
  });
});

describe("the server list", () => {
  it("shows the cached list at once, then the fresh one, and drops a selection that is gone", async () => {
    store.session = session("gone");
    localStorage.setItem("tolvo.cache:servers:1", JSON.stringify([server("old")]));
    const { result } = renderHook(() => useAccount(), { wrapper });
    expect(result.current.servers).toEqual([server("old")]);
    await waitFor(() => expect(result.current.servers).toEqual([server("100")]));
    expect(store.session?.guildId).toBeNull();
    expect(result.current.server).toBeNull();
  });

  it("signs out on a 401 without an error text or a logout request", async () => {
    store.session = session();
    fakeApi.auth.servers.mockRejectedValue(syntheticApiError(401, "Unauthorized", "Session expired", "UNAUTHORIZED"));
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(result.current.status).toBe("signedOut"));
    expect(result.current.error).toBeNull();
    expect(store.session).toBeNull();
    expect(fakeApi.auth.logout).not.toHaveBeenCalled();
  });

  it("drops a reply that arrives after the user changed", async () => {
    store.session = session();
    let answerFirst: (list: ServerInfo[]) => void = () => undefined;
    fakeApi.auth.servers.mockReturnValueOnce(new Promise((resolve) => (answerFirst = resolve)));
    fakeApi.auth.servers.mockResolvedValueOnce([server("200")]);
    fakeApi.auth.redeem.mockResolvedValue({ session: "tok2", expiresAt: 4_000_000_000, user: { ...USER, id: "2" } });
    pending();
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(shell.listeners.length).toBeGreaterThan(0));
    deliver(["tolvo://auth?ticket=t2"]);
    await waitFor(() => expect(result.current.servers).toEqual([server("200")]));
    await act(async () => answerFirst([server("stale")]));
    expect(result.current.servers).toEqual([server("200")]);
  });

  it("signs out at once, still asking the service to end the session, and selects nothing after", async () => {
    store.session = session("100");
    const { result } = renderHook(() => useAccount(), { wrapper });
    await waitFor(() => expect(result.current.server?.id).toBe("100"));
    act(() => result.current.signOut());
    expect(fakeApi.auth.logout).toHaveBeenCalledTimes(1);
    expect(result.current).toMatchObject({ status: "signedOut", user: null, servers: null, server: null });
    act(() => result.current.selectServer("100"));
    expect(store.session).toBeNull();
  });
});

it("refuses to be read outside its provider", () => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  expect(() => renderHook(() => useAccount())).toThrow("useAccount must be used inside AccountProvider");
});

import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installShellBridge, type InstalledBridge } from "../../test/shellBridge";

let bridge: InstalledBridge;
let keychain: string | null;

beforeEach(() => {
  vi.resetModules();
  localStorage.clear();
  keychain = "tok";
  bridge = installShellBridge((cmd) => (cmd === "session_token" ? keychain : null));
});
afterEach(() => bridge.remove());

it("loads at start and follows another window's sign-out through the storage event", async () => {
  const record = { expiresAt: Math.floor(Date.now() / 1000) + 3600, user: { id: "1", username: "ana" }, guildId: null };
  localStorage.setItem("tolvo.session", JSON.stringify(record));
  const store = await import("./sessionStore");
  await store.sessionReady;
  expect(store.currentSession()?.session).toBe("tok");
  // Followers hear of the change once the page has reloaded it, and see the reloaded session.
  const seen: (string | null)[] = [];
  store.onSessionReloaded(() => seen.push(store.currentSession()?.session ?? null));

  keychain = null;
  localStorage.removeItem("tolvo.session");
  window.dispatchEvent(new StorageEvent("storage", { key: "tolvo.other" }));
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(store.currentSession()?.session).toBe("tok");
  expect(seen).toEqual([]);
  window.dispatchEvent(new StorageEvent("storage", { key: "tolvo.session" }));
  await vi.waitFor(() => expect(seen).toEqual([null]));
  expect(store.currentSession()).toBeNull();
});

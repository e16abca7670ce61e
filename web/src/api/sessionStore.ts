// This page's session. Loading starts when the module loads; pages that never import it never load it.
import { invoke, isInShell } from "@shell";
import type { ServiceSession } from "./records";
import { SESSION_KEY, SessionStore } from "./session";

const store = new SessionStore({
  storage: () => {
    try {
      return window.localStorage;
    } catch {
      return null;
    }
  },
  inShell: isInShell,
  invoke: (command, args) => invoke(command, args),
  now: Date.now,
});

export const loadSession = (): Promise<void> => store.load();
export const currentSession = (): ServiceSession | null => store.current();
export const setSession = (session: ServiceSession | null): Promise<void> => store.set(session);

export const sessionReady: Promise<void> = loadSession();

const reloadListeners = new Set<() => void>();

/** Calls `listener` after each reload of the session that another window's change caused. */
export function onSessionReloaded(listener: () => void): () => void {
  reloadListeners.add(listener);
  return () => reloadListeners.delete(listener);
}

// Other windows' changes arrive as storage events (never in the window that made the change); the page
// reloads the session once and then tells whoever follows it.
window.addEventListener("storage", (event) => {
  if (event.key !== SESSION_KEY) return;
  void loadSession().then(() => {
    for (const listener of [...reloadListeners]) listener();
  });
});

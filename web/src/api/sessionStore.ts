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

// Other windows' changes arrive as storage events (never in the window that made the change).
window.addEventListener("storage", (event) => {
  if (event.key === SESSION_KEY) void loadSession();
});

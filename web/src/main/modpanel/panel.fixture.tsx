// Fixtures of the mod panel's component tests: an account on one server, and records.
import type { ReactNode } from "react";
import { vi } from "vitest";
import type { Punishment, ServerInfo, Shift } from "../../api/records";
import { AccountContext, type Account } from "../account/AccountProvider";
import { ToastProvider } from "../toasts/ToastProvider";

export const SERVER: ServerInfo = { id: "100", name: "Main", icon: null, tier: "admin" };
export const USER = { id: "1", username: "ana", displayName: "Ana", avatar: null };

export function account(server: ServerInfo | null = SERVER): Account {
  return {
    status: "signedIn",
    user: USER,
    servers: server ? [server] : [],
    server,
    error: null,
    signIn: vi.fn(async () => undefined),
    signOut: vi.fn(),
    selectServer: vi.fn(),
    refreshServers: vi.fn(async () => undefined),
  };
}

export function Providers({ children, server = SERVER }: { children: ReactNode; server?: ServerInfo | null }) {
  return (
    <AccountContext.Provider value={account(server)}>
      <ToastProvider>{children}</ToastProvider>
    </AccountContext.Provider>
  );
}

export const punishment = (id: string, issuedAt: number, extra: Partial<Punishment> = {}): Punishment => ({
  id,
  username: `user${id}`,
  robloxId: null,
  type: "Warning",
  reason: `reason ${id}`,
  moderatorId: null,
  moderator: "Mod",
  issuedAt,
  expiresAt: null,
  active: true,
  temporary: false,
  liftedEarly: false,
  ...extra,
});

export const shift = (userId: string, extra: Partial<Shift> = {}): Shift => ({
  id: `s${userId}`,
  userId,
  nickname: null,
  type: "Default",
  active: true,
  onBreak: false,
  startedAt: 0,
  breakSeconds: 0,
  addedSeconds: 0,
  removedSeconds: 0,
  durationSeconds: 0,
  ...extra,
});

export const page = (items: Punishment[], cursor: string | null = null) => ({ items, page: { hasMore: cursor !== null, cursor } });

// Lets pending promise callbacks run.
export const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

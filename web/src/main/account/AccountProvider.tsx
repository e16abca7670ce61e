// Who is signed in on the main page and which server they work on, with the browser sign-in that gets them there.
import { deepLink } from "@shell";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { api } from "../../api/api";
import { isApiError } from "../../api/apiError";
import { list } from "../../shared/checks";
import { isServerInfo, type ServerInfo, type ServiceSession, type ServiceUser } from "../../api/records";
import { cacheGeneration, clearCache, readCached, writeCached } from "../../api/responseCache";
import { currentSession, onSessionReloaded, setSession } from "../../api/sessionStore";
import { log, logError, logNotice } from "../../shared/frontendLog";
import { openUrl } from "../../shared/opener";
import { accountErrorText, authLinkErrorText, authLinkNotice, parseAuthLink } from "./authLinks";
import { readPendingVerifier, writePendingVerifier } from "./pendingVerifier";
import { challengeOf, createVerifier } from "./pkce";
import { useLatest } from "../../shared/useLatest";
import { ShellEvents } from "../../shared/shellEvents";
import { useShellEvent } from "../../shared/useShellEvent";

export type AccountStatus = "signedOut" | "signingIn" | "signedIn";

export interface Account {
  status: AccountStatus;
  user: ServiceUser | null;
  servers: ServerInfo[] | null;
  server: ServerInfo | null;
  error: string | null;
  signIn: () => Promise<void>;
  signOut: () => void;
  selectServer: (id: string | null) => void;
  refreshServers: () => Promise<void>;
}

export const AccountContext = createContext<Account | null>(null);

export function useAccount(): Account {
  const account = useContext(AccountContext);
  if (account === null) throw new Error("useAccount must be used inside AccountProvider");
  return account;
}

const serversKey = (userId: string) => `servers:${userId}`;

// Stored copies are read back like service replies: a damaged one is no list.
function cachedServers(userId: string): ServerInfo[] | null {
  const cached = readCached<unknown>(serversKey(userId), true);
  return list(isServerInfo)(cached) ? cached : null;
}

export function AccountProvider({ children }: { children: ReactNode }) {
  const [session, setSessionState] = useState<ServiceSession | null>(() => currentSession());
  const [servers, setServers] = useState<ServerInfo[] | null>(() => {
    const stored = currentSession();
    return stored ? cachedServers(stored.user.id) : null;
  });
  const [status, setStatus] = useState<AccountStatus>(() => (currentSession() ? "signedIn" : "signedOut"));
  const [error, setError] = useState<string | null>(null);
  const handledTickets = useRef(new Set<string>());
  const statusRef = useLatest(status);

  const applySession = useCallback((next: ServiceSession | null) => {
    void setSession(next);
    setSessionState(next);
  }, []);

  const redeemTicket = useCallback(
    async (ticket: string): Promise<boolean> => {
      if (handledTickets.current.has(ticket)) return false;
      handledTickets.current.add(ticket);
      const verifier = readPendingVerifier();
      if (verifier === null) {
        if (currentSession() !== null) return false;
        log("warn", "auth", "Sign-in ticket arrived without a pending sign-in");
        setStatus("signedOut");
        logNotice("Sign-in took too long to come back from Discord");
        setError("Sign-in took too long to come back. Try again from here.");
        return false;
      }
      try {
        const reply = await api.auth.redeem(ticket, verifier);
        writePendingVerifier(null);
        applySession({ ...reply, guildId: null });
        log("info", "auth", "Signed in with Discord");
        setStatus("signedIn");
        setError(null);
        return true;
      } catch (failure) {
        logError("auth", failure, "Could not redeem the sign-in ticket");
        logNotice("Sign-in didn't finish", failure);
        setStatus("signedOut");
        setError(accountErrorText(failure));
        return false;
      }
    },
    [applySession],
  );

  const handleAuthLinks = useCallback(
    (addresses: readonly string[] | null) => {
      for (const address of addresses ?? []) {
        const link = parseAuthLink(String(address));
        if (link === null) continue;
        if (link.kind === "ticket") {
          void redeemTicket(link.ticket);
          continue;
        }
        // A link from outside never ends a session; otherwise it acts in any status, replacing an old error text.
        if (statusRef.current === "signedIn") continue;
        log("warn", "auth", `Discord sign-in came back with ${link.error}`);
        logNotice(authLinkNotice(link.error));
        setStatus("signedOut");
        setError(authLinkErrorText(link.error));
      }
    },
    [redeemTicket, statusRef],
  );

  // The shell answers with the links it was last opened with, the same ones a new-link event carries.
  useShellEvent(ShellEvents.openedLinks, handleAuthLinks, deepLink.getCurrent);

  const token = session?.session ?? null;
  const userId = session?.user.id ?? null;
  useEffect(() => {
    if (token === null || userId === null) {
      setServers(null);
      clearCache();
      return;
    }
    const key = serversKey(userId);
    let cancelled = false;
    const generation = cacheGeneration();
    setServers((shown) => shown ?? cachedServers(userId));
    api.auth.servers().then(
      (list) => {
        // A list fetched before a sign-out belongs to nobody now.
        if (cacheGeneration() === generation) writeCached(key, list, true);
        if (cancelled) return;
        setServers(list);
        const stored = currentSession();
        if (stored?.guildId != null && !list.some((server) => server.id === stored.guildId)) applySession({ ...stored, guildId: null });
      },
      (failure: unknown) => {
        if (cancelled) return;
        if (isApiError(failure) && failure.status === 401) {
          log("warn", "auth", "Session expired, signing out");
          applySession(null);
          setStatus("signedOut");
          return;
        }
        logError("auth", failure, "Could not load servers");
        logNotice("Your servers couldn't be loaded", failure);
        setError(accountErrorText(failure));
      },
    );
    return () => {
      cancelled = true;
    };
  }, [token, userId, applySession]);

  useEffect(
    () =>
      onSessionReloaded(() => {
        const next = currentSession();
        setSessionState(next);
        setStatus(next ? "signedIn" : "signedOut");
      }),
    [],
  );

  const signIn = useCallback(async () => {
    setError(null);
    setStatus("signingIn");
    try {
      const verifier = createVerifier();
      writePendingVerifier(verifier);
      const { url } = await api.auth.desktopAuthorize(await challengeOf(verifier));
      await openUrl(url);
      log("info", "auth", "Opened Discord sign-in in the browser");
    } catch (failure) {
      logError("auth", failure, "Could not start sign-in");
      logNotice("Sign-in couldn't start", failure);
      setStatus("signedOut");
      setError(accountErrorText(failure));
    }
  }, []);

  const signOut = useCallback(() => {
    api.auth.logout().catch(() => undefined);
    applySession(null);
    setStatus("signedOut");
  }, [applySession]);

  const selectServer = useCallback(
    (id: string | null) => {
      const stored = currentSession();
      if (stored) applySession({ ...stored, guildId: id });
    },
    [applySession],
  );

  const refreshServers = useCallback(async () => {
    try {
      await api.auth.refreshServers();
      setServers(await api.auth.servers());
      setError(null);
    } catch (failure) {
      logError("auth", failure, "Could not refresh servers");
      setError(accountErrorText(failure));
    }
  }, []);

  const account = useMemo<Account>(() => {
    const server = servers?.find((candidate) => candidate.id === session?.guildId) ?? null;
    return { status, user: session?.user ?? null, servers, server, error, signIn, signOut, selectServer, refreshServers };
  }, [status, session, servers, error, signIn, signOut, selectServer, refreshServers]);

  return <AccountContext.Provider value={account}>{children}</AccountContext.Provider>;
}

// Tells when a session vote or a session starts on the selected server, read every 60 s.
import { useEffect, useRef } from "react";
import { api } from "../../api/api";
import type { ActiveSession } from "../../api/records";
import { useCachedResource } from "../../api/useCachedResource";
import { useAccount } from "../account/AccountProvider";
import { useToast } from "../toasts/ToastProvider";
import { SESSION_POLL_MS, sessionKey, sessionToast, type SessionObservation } from "./sessionWatch";
import { useLatest } from "../../shared/useLatest";

export function useSessionAlerts(): void {
  const { server } = useAccount();
  const toast = useToast();
  const serverId = server?.id ?? null;
  const serverName = server?.name ?? "";
  // A failed request stays a failure (the resource's error), so it cannot pass for "no session" and make
  // the same session look as if it had just started.
  const session = useCachedResource<ActiveSession | null>(serverId === null ? null : `session-watch:${serverId}`, () => api.sessions.active(serverId ?? ""), SESSION_POLL_MS);
  const observed = useRef<SessionObservation | null>(null);
  const latestToast = useLatest(toast);

  useEffect(() => {
    if (serverId === null || session.loading || session.error !== null) return;
    const previous = observed.current;
    observed.current = { serverId, key: sessionKey(session.data) };
    const raised = sessionToast(previous, serverId, serverName, session.data);
    if (raised !== null) latestToast.current(raised);
  }, [serverId, serverName, session.data, session.loading, session.error, latestToast]);
}

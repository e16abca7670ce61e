// Which changes of a server's in-game session are worth a toast.
import type { ActiveSession } from "../../api/records";
import type { Toast } from "../toasts/ToastProvider";

export const SESSION_POLL_MS = 60_000;

export interface SessionObservation {
  serverId: string;
  key: string;
}

export const sessionKey = (session: ActiveSession | null): string => (session === null ? "none" : `${session.id}:${session.state}`);

/** Only a change seen on the same server raises anything; the first reading of a server sets the baseline. */
export function sessionToast(previous: SessionObservation | null, serverId: string, serverName: string, session: ActiveSession | null): Toast | null {
  if (session === null || previous === null || previous.serverId !== serverId || previous.key === sessionKey(session)) return null;
  if (session.state === "poll") return { kind: "prompt", meta: serverName, title: "A session vote has started" };
  if (session.state === "active") return { kind: "prompt", meta: serverName, title: "A session has started", body: "Staff are needed in game." };
  return null;
}

// What the user's Discord activity says.
import type { Shift } from "../../api/records";

/** The activity name whenever no server is shown. */
export const PRESENCE_NAME = "Tolvo Dunmo";

/** How often the game server's join code is read again while it is shown. */
export const JOIN_KEY_POLL_MS = 60_000;

export interface PresenceUpdate {
  name: string;
  details: string;
  smallImage: string | null;
  joinCode: string | null;
}

export interface PresenceInput {
  serverName: string | null;
  serverIcon?: string | null;
  joinKey?: string | null;
  shift: Pick<Shift, "onBreak"> | null;
  hideServer?: boolean;
}

export function buildPresenceUpdate({ serverName, serverIcon = null, joinKey = null, shift, hideServer = false }: PresenceInput): PresenceUpdate {
  if (!serverName || shift === null || shift.onBreak) {
    return { name: PRESENCE_NAME, details: "Scrolling the Dashboard", smallImage: null, joinCode: null };
  }
  if (hideServer) return { name: PRESENCE_NAME, details: "Moderating with Tolvo", smallImage: null, joinCode: null };
  return { name: `${serverName} with Tolvo`, details: "On Duty", smallImage: serverIcon, joinCode: joinKey };
}

// How the settings screen describes the Discord connection.
import type { PresenceState } from "../../shared/nativeRecords";

/** The presence service's own detail when no Discord client listens. */
export const DISCORD_NOT_OPEN = "Discord isn't open";

export function presenceStatusText(status: PresenceState["status"], detail: string | null): string | null {
  switch (status) {
    case "off":
      return "Not connected yet.";
    case "connecting":
      return "Connecting to Discord…";
    case "showing":
      return null;
    case "unavailable":
      return detail === DISCORD_NOT_OPEN ? "Discord isn't open. Dunmo tries again every 30 seconds." : `Discord didn't show it: ${detail ?? "unknown reason"}.`;
  }
}

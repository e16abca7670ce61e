// Keeps the Discord activity in step with what the user does: told only when the wanted activity changes.
import { invoke } from "@shell";
import { useEffect, useRef } from "react";
import { api } from "../../api/api";
import { serverIconUrl } from "../../api/display";
import type { ErlcSnapshot } from "../../api/records";
import { useCachedResource } from "../../api/useCachedResource";
import { useAccount } from "../account/AccountProvider";
import { useShiftControl } from "../modpanel/shifts/useShiftControl";
import { buildPresenceUpdate, JOIN_KEY_POLL_MS } from "./presenceUpdate";

type ServerStatus = ErlcSnapshot["status"];

const NOTHING_SENT = Symbol("nothing sent");

export function usePresenceSync(richPresence: boolean, hideServer: boolean): void {
  const { server } = useAccount();
  const { shift } = useShiftControl();
  const serverId = server?.id ?? null;
  const onDuty = serverId !== null && shift !== null && !shift.onBreak;
  const joinKeyWanted = richPresence && onDuty && !hideServer;
  const status = useCachedResource<ServerStatus>(
    joinKeyWanted ? `presence-status:${serverId}` : null,
    async () => (await api.erlc.snapshot(serverId ?? "")).status,
    JOIN_KEY_POLL_MS,
  );

  const update = buildPresenceUpdate({
    serverName: server?.name ?? null,
    serverIcon: server ? (serverIconUrl(server, 256) ?? null) : null,
    joinKey: status.data?.joinKey ?? null,
    shift,
    hideServer,
  });
  const text = richPresence ? JSON.stringify(update) : null;
  const sent = useRef<string | null | typeof NOTHING_SENT>(NOTHING_SENT);

  useEffect(() => {
    if (sent.current === text) return;
    sent.current = text;
    // The settings screen shows the presence status from the snapshot, so a failed call is dropped here.
    const call = text === null ? invoke("clear_presence") : invoke("set_presence", { update: JSON.parse(text) as unknown });
    call.catch(() => undefined);
  }, [text]);
}

// Polls the selected server every 20 s for new punishments and shift starts: custom punishment alerts toast
// and ding, other new activity dings once per poll.
import { useEffect } from "react";
import { api } from "../../api/api";
import type { CustomAlert } from "../../shared/nativeRecords";
import { useAccount } from "../account/AccountProvider";
import { serverLabel } from "../account/servers";
import { useToast } from "../toasts/ToastProvider";
import { ACTIVITY_POLL_MS, applyPoll, FIRST_BASELINE, punishmentAlertText, RECENT_PUNISHMENTS } from "./activityPoll";
import { emitAlert } from "./alertBus";
import { playDing } from "./alertSounds";
import { anyCustomAlert } from "./customAlerts";
import { startPolling } from "../../shared/polling";
import { useLatest } from "../../shared/useLatest";

export interface ActivityAlertOptions {
  punishments: boolean;
  shifts: boolean;
  volume: number;
  alerts: readonly CustomAlert[];
}

export function useActivityAlerts({ punishments, shifts, volume, alerts }: ActivityAlertOptions): void {
  const { server, user } = useAccount();
  const toast = useToast();
  const serverId = server?.id ?? null;
  const userId = user?.id ?? null;
  const watchPunishments = punishments || (serverId !== null && anyCustomAlert(alerts, "punishment", serverId));

  // Alerts, volume and label are read at each poll, so editing them does not restart the loop.
  const latest = useLatest({ alerts, volume, server, toast });

  useEffect(() => {
    if (serverId === null || (!watchPunishments && !shifts)) return;
    let stopped = false;
    let baseline = FIRST_BASELINE;

    const poll = async () => {
      const [recent, active] = await Promise.all([
        watchPunishments ? api.punishments.list(serverId, { limit: RECENT_PUNISHMENTS }).then((page) => page.items, () => null) : null,
        shifts ? api.shifts.active(serverId).catch(() => null) : null,
      ]);
      const { alerts, volume, server, toast } = latest.current;
      if (stopped || server?.id !== serverId) return;
      const outcome = applyPoll(baseline, { punishments: recent, shifts: active }, { me: userId, serverId, alerts, dingPunishments: punishments });
      baseline = outcome.baseline;
      const label = serverLabel(server);
      for (const item of outcome.matched) {
        const title = punishmentAlertText(item, label);
        const reason = item.reason === "" ? null : item.reason;
        toast({ kind: "prompt", meta: "Alert", title, source: label || undefined, body: reason ?? undefined });
        emitAlert(title, reason, "custom", label || null);
      }
      if (outcome.dings > 0) playDing(volume);
    };

    // Alerts are for the user away from the window too: the poll runs unfocused and hidden.
    const stopPolling = startPolling(() => void poll(), ACTIVITY_POLL_MS, { while: "always" });
    return () => {
      stopped = true;
      stopPolling();
    };
  }, [serverId, userId, watchPunishments, punishments, shifts, latest]);
}

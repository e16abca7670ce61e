// Turns the selected server's live joins and unanswered mod calls into toasts and alert events.
import type { CustomAlert } from "../../shared/nativeRecords";
import { useAccount } from "../account/AccountProvider";
import { useLiveEvents } from "../live/LiveFeedProvider";
import { serverLabel } from "../account/servers";
import { useToast } from "../toasts/ToastProvider";
import { emitAlert } from "./alertBus";
import { streamAlert } from "./streamAlert";

export function useStreamAlerts(alerts: readonly CustomAlert[]): void {
  const { server } = useAccount();
  const toast = useToast();

  // The live feed always calls the handler of the latest render, with its alerts and server.
  useLiveEvents((event) => {
    const label = server ? serverLabel(server) : null;
    const alert = streamAlert(event, alerts, server?.id ?? null, label);
    if (alert === null) return;
    toast(alert.toast);
    emitAlert(alert.title, null, alert.tone, label || null);
  });
}

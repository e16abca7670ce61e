// The signed-in user's own shift on the selected server, and the four shift actions.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { api } from "../../../api/api";
import type { PagedList, Shift } from "../../../api/records";
import { POLL_INTERVAL_MS } from "../../../api/responseCache";
import { useCachedResource } from "../../../api/useCachedResource";
import { logNotice } from "../../../shared/frontendLog";
import { useAccount } from "../../account/AccountProvider";
import { useToast } from "../../toasts/ToastProvider";
import { failureToast } from "../parts/failureToast";
import { SHIFT_CHANGED_EVENT, SHIFT_TOASTS, type ShiftAction } from "./autoShift";

export const OWN_SHIFTS_LIMIT = 40;

export interface ShiftControl {
  shift: Shift | null;
  history: Shift[] | null;
  loading: boolean;
  busy: ShiftAction | null;
  run: (action: ShiftAction, type?: string) => void;
  refresh: () => void;
}

function request(action: ShiftAction, server: string, userId: string, type?: string): Promise<void> {
  switch (action) {
    case "start":
      return api.shifts.start(server, userId, type);
    case "break":
      return api.shifts.startBreak(server, userId);
    case "resume":
      return api.shifts.endBreak(server, userId);
    case "end":
      return api.shifts.end(server, userId);
  }
}

export function useShiftControl(): ShiftControl {
  const { server, user } = useAccount();
  const toast = useToast();
  const serverId = server?.id ?? null;
  const userId = user?.id ?? null;
  const key = serverId && userId ? `shifts:${serverId}:${userId}` : null;
  const resource = useCachedResource<PagedList<Shift>>(key, () => api.shifts.forUser(serverId ?? "", userId ?? "", OWN_SHIFTS_LIMIT), POLL_INTERVAL_MS);
  const [busy, setBusy] = useState<ShiftAction | null>(null);
  const running = useRef(false);
  const { refresh } = resource;

  useEffect(() => {
    window.addEventListener(SHIFT_CHANGED_EVENT, refresh);
    return () => window.removeEventListener(SHIFT_CHANGED_EVENT, refresh);
  }, [refresh]);

  const history = resource.data?.items ?? null;
  const shift = history?.find((entry) => entry.active) ?? null;

  const run = useCallback(
    (action: ShiftAction, type?: string) => {
      if (!serverId || !userId || running.current) return;
      running.current = true;
      setBusy(action);
      const texts = SHIFT_TOASTS[action];
      request(action, serverId, userId, type)
        .then(
          () => {
            toast({ kind: "done", title: texts.done });
            window.dispatchEvent(new Event(SHIFT_CHANGED_EVENT));
          },
          (error: unknown) => {
            logNotice(texts.failed, error);
            toast(failureToast(texts.failed, error));
          },
        )
        .finally(() => {
          running.current = false;
          setBusy(null);
        });
    },
    [serverId, userId, toast],
  );

  // The running time is ShiftClock's: a tick here would redraw everything that holds the control.
  const loading = resource.loading;
  return useMemo(() => ({ shift, history, loading, busy, run, refresh }), [shift, history, loading, busy, run, refresh]);
}

// Runs one request for the selected server and tells the user how it went.
import { useCallback } from "react";
import { isApiError, type ApiError } from "../../../api/apiError";
import { logNotice } from "../../../shared/frontendLog";
import { useAccount } from "../../account/AccountProvider";
import { useToast } from "../../toasts/ToastProvider";
import { failureToast } from "../parts/failureToast";

export type PanelAction = <T>(request: (server: string) => Promise<T>, success?: string, claim?: (error: ApiError) => boolean) => Promise<T | null>;

export function usePanelAction(): PanelAction {
  const serverId = useAccount().server?.id ?? null;
  const toast = useToast();
  return useCallback(
    async (request, success, claim) => {
      if (serverId === null) return null;
      try {
        const result = await request(serverId);
        if (success) toast({ kind: "done", title: success });
        return result;
      } catch (error) {
        if (isApiError(error) && claim?.(error)) return null;
        logNotice("Something in the Mod Panel didn't go through", error);
        toast(failureToast("That didn't go through", error));
        return null;
      }
    },
    [serverId, toast],
  ) as PanelAction;
}

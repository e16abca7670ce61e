// Logging a punishment from the player card: the record first, then the in-game command; a failed
// command after a created record is reported apart and can be sent again without a second record.
import { useState } from "react";
import { api } from "../../../api/api";
import { isRobloxId } from "../../../api/records";
import { logNotice } from "../../../shared/frontendLog";
import { useToast } from "../../toasts/ToastProvider";
import { failureToast } from "../parts/failureToast";

export const LOG_FAILED = "Couldn't log a punishment";
export const COMMAND_FAILED = "Logged, but the in-game action failed";

export interface CardLogRequest {
  type: string;
  reason: string;
  // Null when no in-game command goes with it.
  command: string | null;
}

export function useCardLog(guildId: string, username: string, robloxId: number | string | null, onLogged: () => void) {
  const toast = useToast();
  const [sending, setSending] = useState(false);
  const [failedCommand, setFailedCommand] = useState<{ type: string; command: string; reason: string } | null>(null);

  const done = (type: string, reason: string) => toast({ kind: "done", title: `${type} logged for ${username}`, body: reason, meta: "Punishment" });

  const sendCommand = async (type: string, command: string, reason: string): Promise<boolean> => {
    try {
      await api.erlc.command(guildId, command);
      setFailedCommand(null);
      return true;
    } catch (error) {
      logNotice(`${COMMAND_FAILED} for ${username}`, error);
      toast(failureToast(COMMAND_FAILED, error));
      setFailedCommand({ type, command, reason });
      return false;
    }
  };

  // True when the form may close: the record exists.
  const send = async ({ type, reason, command }: CardLogRequest): Promise<boolean> => {
    if (sending || reason === "") return false;
    setSending(true);
    try {
      await api.punishments.create(guildId, { username, type, reason, robloxId: isRobloxId(robloxId) ? String(robloxId) : undefined });
    } catch (error) {
      logNotice(`${LOG_FAILED} for ${username}`, error);
      toast(failureToast(LOG_FAILED, error));
      setSending(false);
      return false;
    }
    onLogged();
    if (command === null || (await sendCommand(type, command, reason))) done(type, reason);
    setSending(false);
    return true;
  };

  const retryCommand = async () => {
    if (!failedCommand || sending) return;
    setSending(true);
    const { type, command, reason } = failedCommand;
    if (await sendCommand(type, command, reason)) done(type, reason);
    setSending(false);
  };

  return { sending, failedCommand, send, retryCommand };
}

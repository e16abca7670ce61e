// Tells the back end which server's roster to keep: the selected one, or none.
import { useEffect } from "react";
import { API_BASE_URL } from "../../api/api";
import { NativeCommands } from "../../shared/nativeCommands";
import { useAccount } from "../account/AccountProvider";

export function useRosterWatch(): void {
  const guildId = useAccount().server?.id ?? null;
  useEffect(() => {
    // the command wrapper has logged a failure
    NativeCommands.watchRoster(API_BASE_URL, guildId).catch(() => undefined);
  }, [guildId]);
}

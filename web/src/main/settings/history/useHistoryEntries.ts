// The capture history as the back end holds it: read once, then replaced by every "ondel://history" event and
// by the replies of the page's own changes.
import { useCallback, useRef, useState } from "react";
import { NativeCommands } from "../../../shared/nativeCommands";
import type { HistoryEntry } from "../../../shared/nativeRecords";
import { useShellEvent } from "../../../shared/useShellEvent";

export const HISTORY_EVENT = "ondel://history";

export interface HistoryEntries {
  entries: readonly HistoryEntry[];
  forget(id: string): void;
  clear(): void;
}

// A failed command leaves the list as it was; the command wrapper has logged it.
const ignore = () => undefined;

export function useHistoryEntries(): HistoryEntries {
  const [entries, setEntries] = useState<readonly HistoryEntry[]>([]);
  // A list that arrives in an event or a change's reply is newer than the reply to a read sent before it.
  const changes = useRef(0);

  const take = useCallback((list: unknown) => {
    if (Array.isArray(list)) setEntries(list as HistoryEntry[]);
  }, []);

  const read = () => {
    const readAt = changes.current;
    return NativeCommands.history().then((list) => (changes.current === readAt ? list : null));
  };
  useShellEvent<unknown>(
    HISTORY_EVENT,
    (list) => {
      changes.current += 1;
      take(list);
    },
    read,
  );

  const forget = useCallback(
    (id: string) => {
      changes.current += 1;
      NativeCommands.forgetHistoryEntry(id).then(take, ignore);
    },
    [take],
  );
  const clear = useCallback(() => {
    changes.current += 1;
    NativeCommands.clearHistory().then(take, ignore);
  }, [take]);

  return { entries, forget, clear };
}

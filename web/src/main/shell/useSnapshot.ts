// The back end's status snapshot, read every 2 s while the window has focus.
import { useCallback, useState } from "react";
import { useFocusedInterval } from "../../api/useFocusedInterval";
import { NativeCommands } from "../../shared/nativeCommands";
import type { StatusSnapshot } from "../../shared/nativeRecords";
import { keepUnchanged } from "./snapshot";

export const SNAPSHOT_POLL_MS = 2_000;

export function useSnapshot() {
  const [snapshot, setSnapshot] = useState<StatusSnapshot | null>(null);
  const refreshSnapshot = useCallback(() => {
    NativeCommands.snapshot().then(
      (reply) => setSnapshot((held) => keepUnchanged(held, reply)),
      () => undefined,
    );
  }, []);
  useFocusedInterval(refreshSnapshot, SNAPSHOT_POLL_MS);
  return { snapshot, setSnapshot, refreshSnapshot };
}

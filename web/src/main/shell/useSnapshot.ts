// The back end's status snapshot, read every 2 s while the window has focus.
import { useCallback, useState } from "react";
import { useFocusedInterval } from "../../shared/useFocusedInterval";
import { NativeCommands } from "../../shared/nativeCommands";
import type { StatusSnapshot } from "../../shared/nativeRecords";
import { joinPoll } from "./snapshot";
import { writeSequence, type WriteSequence } from "./writeSequence";

export const SNAPSHOT_POLL_MS = 2_000;

export interface SnapshotWrites {
  settings: WriteSequence;
  keybinds: WriteSequence;
}

export function useSnapshot() {
  const [snapshot, setSnapshot] = useState<StatusSnapshot | null>(null);
  const [writes] = useState<SnapshotWrites>(() => ({ settings: writeSequence(), keybinds: writeSequence() }));
  const refreshSnapshot = useCallback(() => {
    const { settings, keybinds } = writes;
    const sentAt = { settings: settings.stamp(), keybinds: keybinds.stamp() };
    NativeCommands.snapshot().then(
      (reply) =>
        setSnapshot((held) => joinPoll(held, reply, { settings: settings.settled(sentAt.settings), keybinds: keybinds.settled(sentAt.keybinds) })),
      () => undefined,
    );
  }, [writes]);
  useFocusedInterval(refreshSnapshot, SNAPSHOT_POLL_MS);
  return { snapshot, setSnapshot, refreshSnapshot, writes };
}

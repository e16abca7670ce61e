// The settings and shortcut changes the router runs for the settings screens, each one command with a
// failure toast.
import { useCallback, useMemo, useRef, type Dispatch, type SetStateAction } from "react";
import { NativeCommands } from "../../shared/nativeCommands";
import type { KeybindChange, Settings, StatusSnapshot } from "../../shared/nativeRecords";
import type { SettingsHandlers } from "../settings/formProps";
import type { Toast } from "../toasts/ToastProvider";
import type { SnapshotWrites } from "./useSnapshot";

export const unsavedChangeToast = (title: string, failure: unknown): Toast => ({
  kind: "error",
  title,
  body: typeof failure === "string" ? failure : "Tolvo Dunmo could not save that change.",
});

interface Wiring {
  setSnapshot: Dispatch<SetStateAction<StatusSnapshot | null>>;
  setConflict: (conflict: boolean) => void;
  refreshSnapshot: () => void;
  toast: (toast: Toast) => void;
  writes: SnapshotWrites;
}

export function useSettingsHandlers({ setSnapshot, setConflict, refreshSnapshot, toast, writes }: Wiring): SettingsHandlers {
  // Only the newest settings write may set what the form shows; an older reply is stale.
  const latestPatch = useRef(0);

  const applyKeybinds = useCallback(
    (change: KeybindChange) => {
      setConflict(change.conflict);
      setSnapshot((held) => held && { ...held, keybinds: change.keybinds });
    },
    [setConflict, setSnapshot],
  );

  const keybindCall = useCallback(
    (call: () => Promise<KeybindChange>, failureTitle: string) => {
      const answered = writes.keybinds.begin();
      call().then(
        (change) => {
          answered();
          applyKeybinds(change);
        },
        (failure: unknown) => {
          answered();
          toast(unsavedChangeToast(failureTitle, failure));
        },
      );
    },
    [applyKeybinds, toast, writes],
  );

  const onPatch = useCallback(
    (settings: Settings) => {
      const patch = ++latestPatch.current;
      const answered = writes.settings.begin();
      setSnapshot((held) => held && { ...held, settings });
      NativeCommands.updateSettings(settings).then(
        (stored) => {
          answered();
          if (patch === latestPatch.current) setSnapshot((held) => held && { ...held, settings: stored });
        },
        (failure: unknown) => {
          answered();
          toast(unsavedChangeToast("That setting wasn't saved", failure));
          refreshSnapshot();
        },
      );
    },
    [refreshSnapshot, setSnapshot, toast, writes],
  );

  return useMemo(
    () => ({
      onPatch,
      onSaveCapture: (id, combo) => {
        if (combo === "") return;
        keybindCall(() => NativeCommands.saveCaptureKeybind(id, combo), "That shortcut wasn't saved");
      },
      onDeleteCapture: (id) => keybindCall(() => NativeCommands.deleteCaptureKeybind(id), "That shortcut wasn't removed"),
      onLabelCapture: (id, name, platform) =>
        keybindCall(() => NativeCommands.labelCaptureKeybind(id, name, platform), "That shortcut wasn't renamed"),
      onPromoteCapture: (id) => keybindCall(() => NativeCommands.promoteCaptureKeybind(id), "That shortcut wasn't changed"),
      onSaveGlobal: (action, combo) => keybindCall(() => NativeCommands.saveGlobalKeybind(action, combo), "That shortcut wasn't saved"),
    }),
    [onPatch, keybindCall],
  );
}

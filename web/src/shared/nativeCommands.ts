// Typed wrappers of the back end's own commands. A failure is logged once here and rethrown unchanged,
// so the caller can show the command's own text.
import { Channel, invoke, type InvokeArgs } from "@shell";
import { logError } from "./frontendLog";
import type {
  Candidate,
  DiagnosticRecord,
  DownloadEvent,
  GlobalAction,
  HistoryEntry,
  KeybindChange,
  KeybindPlatform,
  OverlayState,
  Settings,
  StatusSnapshot,
} from "./nativeRecords";

export async function callCommand<T>(command: string, args: InvokeArgs = {}): Promise<T> {
  try {
    return await invoke<T>(command, args);
  } catch (error) {
    logError("ipc", error, command);
    throw error;
  }
}

export const NativeCommands = Object.freeze({
  snapshot: () => callCommand<StatusSnapshot>("snapshot"),
  updateSettings: (settings: Settings) => callCommand<Settings>("update_settings", { settings }),
  saveCaptureKeybind: (id: string | null, combo: string) => callCommand<KeybindChange>("save_capture_keybind", { id, combo }),
  deleteCaptureKeybind: (id: string) => callCommand<KeybindChange>("delete_capture_keybind", { id }),
  labelCaptureKeybind: (id: string, name: string, platform: KeybindPlatform) =>
    callCommand<KeybindChange>("label_capture_keybind", { id, name, platform }),
  promoteCaptureKeybind: (id: string) => callCommand<KeybindChange>("promote_capture_keybind", { id }),
  saveGlobalKeybind: (action: GlobalAction, combo: string) => callCommand<KeybindChange>("save_global_keybind", { action, combo }),
  runCapture: () => callCommand<void>("run_capture"),
  overlayState: () => callCommand<OverlayState | null>("overlay_state"),
  resizeOverlay: (height: number, left: boolean, right: boolean) => callCommand<void>("resize_overlay", { height, left, right }),
  watchRoster: (api: string, guildId: string | null) => callCommand<void>("watch_roster", { api, guildId }),
  notify: (title: string, body: string | null, source: string | null = null) => callCommand<void>("notify", { title, body, source }),
  checkUpdate: () => callCommand<string | null>("check_update"),
  installUpdate: (onEvent: (event: DownloadEvent) => void) =>
    callCommand<void>("install_update", { progress: new Channel<DownloadEvent>(onEvent) }),
  dismissOverlay: () => callCommand<void>("dismiss_overlay"),
  holdOverlay: () => callCommand<void>("hold_overlay"),
  selectAlternate: (username: string) => callCommand<Candidate | null>("select_alternate", { username }),
  showMain: () => callCommand<void>("show_main"),
  resizePanel: (height: number) => callCommand<void>("resize_panel", { height }),
  hidePanel: () => callCommand<void>("hide_panel"),
  quitApp: () => callCommand<void>("quit_app"),
  history: () => callCommand<HistoryEntry[]>("history"),
  forgetHistoryEntry: (id: string) => callCommand<HistoryEntry[]>("forget_history_entry", { id }),
  clearHistory: () => callCommand<HistoryEntry[]>("clear_history"),
  refreshPresence: () => callCommand<void>("refresh_presence"),
});

// These two are called without the failure log: their callers report failures themselves.
export const diagnosticLog = (): Promise<DiagnosticRecord[]> => invoke<DiagnosticRecord[]>("diagnostic_log");
export const openLogFolder = (): Promise<void> => invoke<void>("open_log_folder");

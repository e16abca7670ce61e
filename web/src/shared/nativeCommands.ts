// Typed wrappers of the back end's own commands. Each reply is checked here, once, against the record its
// command answers with, so no caller takes an unchecked value; a reply that fails becomes an
// `UnexpectedReply` error. A failure is logged once here and rethrown unchanged, so the caller can show the
// command's own text.
import { Channel, invoke, type InvokeArgs } from "@shell";
import { anything, bool, list, orNull, type Check } from "./checks";
import { logError } from "./frontendLog";
import {
  isCandidate,
  isDiagnosticRecord,
  isHistory,
  isKeybindChange,
  isOverlayState,
  isSettings,
  isStatusSnapshot,
  isUpdateReply,
  type DownloadEvent,
  type GlobalAction,
  type KeybindPlatform,
  type Settings,
} from "./nativeRecords";

export class UnexpectedReply extends Error {
  constructor(readonly command: string) {
    super(`The reply to "${command}" was not understood`);
    this.name = "UnexpectedReply";
  }
}

async function checkedCall<T>(command: string, check: Check<T>, args: InvokeArgs): Promise<T> {
  const reply = await invoke<unknown>(command, args);
  if (!check(reply)) throw new UnexpectedReply(command);
  return reply;
}

export async function callCommand<T>(command: string, check: Check<T>, args: InvokeArgs = {}): Promise<T> {
  try {
    return await checkedCall(command, check, args);
  } catch (error) {
    logError("ipc", error, command);
    throw error;
  }
}

// For the commands that answer null: their reply carries nothing to read.
const runCommand = async (command: string, args: InvokeArgs = {}): Promise<void> => {
  await callCommand(command, anything, args);
};

export const NativeCommands = Object.freeze({
  snapshot: () => callCommand("snapshot", isStatusSnapshot),
  updateSettings: (settings: Settings) => callCommand("update_settings", isSettings, { settings }),
  saveCaptureKeybind: (id: string | null, combo: string) => callCommand("save_capture_keybind", isKeybindChange, { id, combo }),
  deleteCaptureKeybind: (id: string) => callCommand("delete_capture_keybind", isKeybindChange, { id }),
  labelCaptureKeybind: (id: string, name: string, platform: KeybindPlatform) =>
    callCommand("label_capture_keybind", isKeybindChange, { id, name, platform }),
  promoteCaptureKeybind: (id: string) => callCommand("promote_capture_keybind", isKeybindChange, { id }),
  saveGlobalKeybind: (action: GlobalAction, combo: string) => callCommand("save_global_keybind", isKeybindChange, { action, combo }),
  runCapture: () => runCommand("run_capture"),
  overlayState: () => callCommand("overlay_state", orNull(isOverlayState)),
  concealed: () => callCommand("concealed", bool),
  resizeOverlay: (height: number, left: boolean, right: boolean) => runCommand("resize_overlay", { height, left, right }),
  watchRoster: (api: string, guildId: string | null) => runCommand("watch_roster", { api, guildId }),
  notify: (title: string, body: string | null, source: string | null = null) => runCommand("notify", { title, body, source }),
  checkUpdate: () => callCommand("check_update", isUpdateReply),
  installUpdate: (onEvent: (event: DownloadEvent) => void) => runCommand("install_update", { progress: new Channel<DownloadEvent>(onEvent) }),
  dismissOverlay: () => runCommand("dismiss_overlay"),
  holdOverlay: () => runCommand("hold_overlay"),
  selectAlternate: (username: string) => callCommand("select_alternate", orNull(isCandidate), { username }),
  showMain: () => runCommand("show_main"),
  resizePanel: (height: number) => runCommand("resize_panel", { height }),
  hidePanel: () => runCommand("hide_panel"),
  quitApp: () => runCommand("quit_app"),
  history: () => callCommand("history", isHistory),
  forgetHistoryEntry: (id: string) => callCommand("forget_history_entry", isHistory, { id }),
  clearHistory: () => callCommand("clear_history", isHistory),
  refreshPresence: () => runCommand("refresh_presence"),
});

// These two are called without the failure log: their callers report failures themselves.
export const diagnosticLog = () => checkedCall("diagnostic_log", list(isDiagnosticRecord), {});
export const openLogFolder = (): Promise<void> => invoke<void>("open_log_folder");

// The back end's records as its commands and events carry them: each record's check admits it where it
// enters, and its type is read off that check.
import { anyOf, bool, list, num, oneOf, optional, orNull, shape, text, type Checked, type Shape } from "./checks";

export const OVERLAY_POSITIONS = ["center", "topCenter", "bottomCenter", "topLeft", "topRight", "bottomLeft", "bottomRight"] as const;
export type OverlayPosition = (typeof OVERLAY_POSITIONS)[number];
export const AUTO_SHIFT_MODES = ["off", "ask", "automatic"] as const;
export type AutoShiftMode = (typeof AUTO_SHIFT_MODES)[number];
export const ALERT_KINDS = ["punishment", "join"] as const;
export type AlertKind = (typeof ALERT_KINDS)[number];
export const KEYBIND_PLATFORMS = ["any", "windows", "macos"] as const;
export type KeybindPlatform = (typeof KEYBIND_PLATFORMS)[number];
export const GLOBAL_ACTIONS = ["closeOverlay", "copyUsername", "copyRawText"] as const;
export type GlobalAction = (typeof GLOBAL_ACTIONS)[number];

const isCustomAlert = shape({
  id: text,
  kind: oneOf(...ALERT_KINDS),
  value: text,
  enabled: bool,
  guildId: text,
  server: text,
});
export type CustomAlert = Checked<typeof isCustomAlert>;

const isCaptureSettings = shape({ width: num, height: num, displayId: optional(orNull(num)) });
export type CaptureSettings = Checked<typeof isCaptureSettings>;

const isBehaviourSettings = shape({
  captureEnabled: bool,
  verifyWithRoblox: bool,
  copyOnDetect: bool,
  dismissAfterMs: num,
  closeToTray: bool,
  overlayPosition: oneOf(...OVERLAY_POSITIONS),
  keepHistory: bool,
  autoShift: oneOf(...AUTO_SHIFT_MODES),
  alertSounds: bool,
  desktopNotifications: bool,
  richPresence: bool,
  hideServer: bool,
  dingPunishments: bool,
  dingShifts: bool,
  dingVolume: num,
  onlyOverRoblox: bool,
  debugLog: bool,
  alerts: list(isCustomAlert),
});
export type BehaviourSettings = Checked<typeof isBehaviourSettings>;

export const isSettings = shape({ capture: isCaptureSettings, behaviour: isBehaviourSettings });
export type Settings = Checked<typeof isSettings>;

const isCaptureKeybind = shape({ id: text, combo: text, isPrimary: bool, name: text, platform: oneOf(...KEYBIND_PLATFORMS) });
export type CaptureKeybind = Checked<typeof isCaptureKeybind>;

const isGlobalKeybind = shape({ action: oneOf(...GLOBAL_ACTIONS), combo: text });
export type GlobalKeybind = Checked<typeof isGlobalKeybind>;

const isKeybinds = shape({ capture: list(isCaptureKeybind), global: list(isGlobalKeybind) });
export type Keybinds = Checked<typeof isKeybinds>;

export const isKeybindChange = shape({ keybinds: isKeybinds, conflict: bool });
export type KeybindChange = Checked<typeof isKeybindChange>;

const isDisplayInfo = shape({
  id: num,
  bounds: shape({ x: num, y: num, width: num, height: num }),
  scaleFactor: num,
  isPrimary: bool,
});
export type DisplayInfo = Checked<typeof isDisplayInfo>;

const isPresenceState = shape({ status: oneOf("off", "connecting", "showing", "unavailable"), detail: orNull(text) });
export type PresenceState = Checked<typeof isPresenceState>;

export const isStatusSnapshot = shape({
  settings: isSettings,
  keybinds: isKeybinds,
  displays: list(isDisplayInfo),
  recognizerReady: bool,
  screenAccess: bool,
  robloxRunning: bool,
  presence: isPresenceState,
  version: text,
});
export type StatusSnapshot = Checked<typeof isStatusSnapshot>;

export const isHistoryEntry = shape({
  id: text,
  username: text,
  displayName: orNull(text),
  userId: orNull(num),
  avatarUrl: orNull(text),
  hasVerifiedBadge: bool,
  isBanned: bool,
  created: orNull(text),
  verified: bool,
  score: orNull(num),
  captures: num,
  firstSeen: num,
  lastSeen: num,
});
export type HistoryEntry = Checked<typeof isHistoryEntry>;
export const isHistory = list(isHistoryEntry);

export const isDiagnosticRecord = shape({ at: num, level: text, target: text, message: text });
export type DiagnosticRecord = Checked<typeof isDiagnosticRecord>;

export type DownloadEvent =
  | { event: "started"; total: number | null }
  | { event: "progress"; downloaded: number }
  | { event: "installing" };

const isScreenRect = shape({ x: num, y: num, width: num, height: num });
export type ScreenRect = Checked<typeof isScreenRect>;

export const isCandidate = shape({
  username: text,
  raw: text,
  bbox: isScreenRect,
  centreDistance: num,
  fromMention: bool,
  score: num,
});
export type Candidate = Checked<typeof isCandidate>;

const isRobloxUser = shape({
  id: num,
  name: text,
  displayName: text,
  hasVerifiedBadge: bool,
  avatarUrl: orNull(text),
  created: orNull(text),
  isBanned: bool,
});
export type RobloxUser = Checked<typeof isRobloxUser>;

const captureResultFields = {
  candidate: isCandidate,
  alternates: list(isCandidate),
  user: orNull(isRobloxUser),
  elapsedMs: num,
  region: isScreenRect,
};
export type CaptureResult = Shape<typeof captureResultFields>;

export const isOverlayState = anyOf(
  shape({ stage: oneOf("capturing", "analyzing") }),
  shape({ stage: oneOf("done"), ...captureResultFields }),
  shape({ stage: oneOf("error"), message: text }),
);
export type OverlayState = Checked<typeof isOverlayState>;

// The update check's reply: the newer version's text, or null when there is none.
export const isUpdateReply = orNull(text);

// The back end's records as its commands and events carry them.

export type OverlayPosition = "center" | "topCenter" | "bottomCenter" | "topLeft" | "topRight" | "bottomLeft" | "bottomRight";
export type AutoShiftMode = "off" | "ask" | "automatic";
export type AlertKind = "punishment" | "join";
export type KeybindPlatform = "any" | "windows" | "macos";
export type GlobalAction = "closeOverlay" | "copyUsername" | "copyRawText";

export interface CustomAlert {
  id: string;
  kind: AlertKind;
  value: string;
  enabled: boolean;
  guildId: string;
  server: string;
}

export interface CaptureSettings {
  width: number;
  height: number;
  displayId?: number | null;
}

export interface BehaviourSettings {
  captureEnabled: boolean;
  verifyWithRoblox: boolean;
  copyOnDetect: boolean;
  dismissAfterMs: number;
  closeToTray: boolean;
  overlayPosition: OverlayPosition;
  keepHistory: boolean;
  autoShift: AutoShiftMode;
  alertSounds: boolean;
  desktopNotifications: boolean;
  richPresence: boolean;
  hideServer: boolean;
  dingPunishments: boolean;
  dingShifts: boolean;
  dingVolume: number;
  onlyOverRoblox: boolean;
  debugLog: boolean;
  alerts: CustomAlert[];
}

export interface Settings {
  capture: CaptureSettings;
  behaviour: BehaviourSettings;
}

export interface CaptureKeybind {
  id: string;
  combo: string;
  isPrimary: boolean;
  name: string;
  platform: KeybindPlatform;
}

export interface GlobalKeybind {
  action: GlobalAction;
  combo: string;
}

export interface Keybinds {
  capture: CaptureKeybind[];
  global: GlobalKeybind[];
}

export interface KeybindChange {
  keybinds: Keybinds;
  conflict: boolean;
}

export interface DisplayInfo {
  id: number;
  bounds: { x: number; y: number; width: number; height: number };
  scaleFactor: number;
  isPrimary: boolean;
}

export interface PresenceState {
  status: "off" | "connecting" | "showing" | "unavailable";
  detail: string | null;
}

export interface StatusSnapshot {
  settings: Settings;
  keybinds: Keybinds;
  displays: DisplayInfo[];
  recognizerReady: boolean;
  screenAccess: boolean;
  robloxRunning: boolean;
  presence: PresenceState;
  version: string;
}

export interface HistoryEntry {
  id: string;
  username: string;
  displayName: string | null;
  userId: number | null;
  avatarUrl: string | null;
  hasVerifiedBadge: boolean;
  isBanned: boolean;
  created: string | null;
  verified: boolean;
  score: number | null;
  captures: number;
  firstSeen: number;
  lastSeen: number;
}

export interface DiagnosticRecord {
  at: number;
  level: string;
  target: string;
  message: string;
}

export type DownloadEvent =
  | { event: "started"; total: number | null }
  | { event: "progress"; downloaded: number }
  | { event: "installing" };

export interface ScreenRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Candidate {
  username: string;
  raw: string;
  bbox: ScreenRect;
  centreDistance: number;
  fromMention: boolean;
  score: number;
}

export interface RobloxUser {
  id: number;
  name: string;
  displayName: string;
  hasVerifiedBadge: boolean;
  avatarUrl: string | null;
  created: string | null;
  isBanned: boolean;
}

export interface CaptureResult {
  candidate: Candidate;
  alternates: Candidate[];
  user: RobloxUser | null;
  elapsedMs: number;
  region: ScreenRect;
}

export type OverlayState =
  | { stage: "capturing" }
  | { stage: "analyzing" }
  | ({ stage: "done" } & CaptureResult)
  | { stage: "error"; message: string };

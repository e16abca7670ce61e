// The overlay card's derived values and key rules, kept apart from React so they test without a DOM.
import { isRobloxId } from "../api/records";
import type { OverlayState, RobloxUser } from "../shared/nativeRecords";

export interface PanelState {
  create: boolean;
  logs: boolean;
  for: string | null;
}

export type PanelSide = "create" | "logs";

export const CLOSED_PANELS: PanelState = Object.freeze({ create: false, logs: false, for: null });

export type DoneState = Extract<OverlayState, { stage: "done" }>;

export const doneState = (state: OverlayState): DoneState | null => (state.stage === "done" ? state : null);

// A Roblox id as text, only when it is all digits.
export const robloxIdText = (value: unknown): string | null => (isRobloxId(value) ? String(value) : null);

export function verifiedId(user: RobloxUser | null | undefined): string | null {
  return user ? robloxIdText(user.id) : null;
}

// Panels belong to one name: for any other name, or without a result or a server, they show closed.
export function effectivePanels(panels: PanelState, name: string | null, serverId: string | null): PanelState {
  if (name === null || serverId === null || panels.for !== name) return CLOSED_PANELS;
  return panels;
}

export function togglePanel(panels: PanelState, side: PanelSide, name: string): PanelState {
  const base = panels.for === name ? panels : { create: false, logs: false, for: name };
  return { ...base, [side]: !base[side] };
}

export type DiscordCheckStatus = "checking" | "in_server" | "not_in_server" | "not_linked" | "failed";

export interface DiscordCheckState {
  for: string;
  status: DiscordCheckStatus;
}

export type ChipTone = "neutral" | "good" | "bad" | "warn";

export const DISCORD_CHIPS: Readonly<Record<DiscordCheckStatus, { text: string; tone: ChipTone }>> = Object.freeze({
  checking: { text: "Checking Discord…", tone: "neutral" },
  in_server: { text: "In Discord", tone: "good" },
  not_in_server: { text: "Not in Discord", tone: "bad" },
  not_linked: { text: "Not Linked with Tolvo", tone: "warn" },
  failed: { text: "Discord Check Failed", tone: "bad" },
});

const REPLY_STATUSES: readonly DiscordCheckStatus[] = ["in_server", "not_in_server", "not_linked"];

// The status of the first player in a reply; an empty list means the player has no linked account, and a
// status the card cannot show reads as a failed check.
export function replyStatus(players: readonly { status?: unknown }[]): DiscordCheckStatus {
  const first = players[0];
  if (first === undefined) return "not_linked";
  return REPLY_STATUSES.find((status) => status === first.status) ?? "failed";
}

export const discordStatusFor = (check: DiscordCheckState | null, name: string | null): DiscordCheckStatus | null =>
  check !== null && check.for === name ? check.status : null;

export const RETRY_HINT = "Move your cursor closer to the name and press the key again.";

// The message normally ends with its own period; one is added only when it does not.
export function errorText(message: string): string {
  const trimmed = message.trim();
  const sentence = trimmed === "" || /[.!?…]$/.test(trimmed) ? trimmed : `${trimmed}.`;
  return sentence === "" ? RETRY_HINT : `${sentence} ${RETRY_HINT}`;
}

export const LOADING_CAPTIONS = { capturing: "Capturing…", analyzing: "Analyzing…" } as const;

export type CardKeyAction = "closePanels" | "dismiss" | "toggleCreate" | "toggleLogs" | "checkDiscord" | null;

export interface KeyContext {
  anyPanelOpen: boolean;
  hasResult: boolean;
  hasServer: boolean;
}

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}

const FIELD_TAGS = ["INPUT", "TEXTAREA", "SELECT"];

export const isFieldTarget = (target: EventTarget | null, tags: readonly string[] = FIELD_TAGS): boolean =>
  typeof (target as { tagName?: unknown } | null)?.tagName === "string" && tags.includes((target as Element).tagName.toUpperCase());

const LETTER_ACTIONS: Readonly<Record<string, CardKeyAction>> = { p: "toggleCreate", l: "toggleLogs", d: "checkDiscord" };

// Escape works everywhere, also inside fields; the letters only with a result, a server and no field.
export function cardKeyAction(event: KeyLike, context: KeyContext): CardKeyAction {
  if (event.key === "Escape") return context.anyPanelOpen ? "closePanels" : "dismiss";
  if (isFieldTarget(event.target) || event.ctrlKey || event.metaKey || event.altKey) return null;
  if (!context.hasResult || !context.hasServer) return null;
  return LETTER_ACTIONS[event.key.toLowerCase()] ?? null;
}

export interface SizeReport {
  height: number;
  left: boolean;
  right: boolean;
}

// What to send for a measurement: nothing for a zero height or an unchanged triple.
export function nextSizeReport(last: SizeReport | null, renderedHeight: number, left: boolean, right: boolean): SizeReport | null {
  const height = Math.ceil(renderedHeight);
  if (height <= 0) return null;
  if (last !== null && last.height === height && last.left === left && last.right === right) return null;
  return { height, left, right };
}

// The player card's rules: its in-game commands, which presses close it, and where a drag may take it.
import type { ServerTier } from "../../../api/records";
import { isRobloxUsername } from "../logs/logRules";

const IN_GAME_VERBS: Readonly<Record<string, string>> = { Kick: "kick", Ban: "ban" };

export const hasInGameCommand = (type: string): boolean => Object.hasOwn(IN_GAME_VERBS, type);

export const mayActInGame = (tier: ServerTier): boolean => tier === "admin" || tier === "management";

// A command goes to the game server only for a valid username, and on one line: a line break in the
// reason would start a second command.
export function inGameCommand(type: string, username: string, reason: string): string | null {
  if (!hasInGameCommand(type) || !isRobloxUsername(username)) return null;
  const oneLine = reason.replace(/[\r\n\u2028\u2029]+/g, " ").trim();
  return `:${IN_GAME_VERBS[type]} ${username} ${oneLine}`;
}

// Presses inside menus, toasts or marked elements count as presses inside the card.
export const KEEP_CARD_SELECTOR = ".tolvo-menu, .tolvo-toast, [data-keep-card]";

export function pressKeepsCard(target: EventTarget | null, card: Element | null): boolean {
  if (!(target instanceof Element)) return true;
  return (card?.contains(target) ?? false) || target.closest(KEEP_CARD_SELECTOR) !== null;
}

export interface Offset {
  x: number;
  y: number;
}

export interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// Clamps an offset from the home position so that the card at `home` (its box at offset 0) stays inside
// the layer.
export function clampOffset(offset: Offset, home: Bounds, layer: Bounds): Offset {
  const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), Math.max(low, high));
  return {
    x: clamp(offset.x, layer.left - home.left, layer.right - home.right),
    y: clamp(offset.y, layer.top - home.top, layer.bottom - home.bottom),
  };
}

// Remembered for the life of the page, never stored.
const rememberedOffsets = new Map<string, Offset>();
export const rememberedOffset = (slot: string): Offset => rememberedOffsets.get(slot) ?? { x: 0, y: 0 };
export const rememberOffset = (slot: string, offset: Offset): void => void rememberedOffsets.set(slot, offset);

// The create-log panel's rules: the hint line, the digit keys, the type icons and the error text.
import { isApiError } from "../../api/apiError";
import type { PunishmentType } from "../../api/records";
import { describeError } from "../../shared/frontendLog";
import { isFieldTarget, type KeyLike } from "../cardState";

export const QUICK_TYPE_LIMIT = 9;
export const REASON_LIMIT = 400;

export const offeredTypes = (types: readonly PunishmentType[] | null): readonly PunishmentType[] => (types ?? []).slice(0, QUICK_TYPE_LIMIT);

// A load error wins even while cached types are listed.
export function typeHint(loadError: string | null, types: readonly PunishmentType[] | null): string {
  if (loadError !== null) return loadError;
  const offered = offeredTypes(types).length;
  if (offered > 0) return `Press 1-${offered} to select type`;
  if (types !== null) return "You can't log punishments in this server.";
  return "Loading types…";
}

// The offered type a digit key picks, or null; keys typed into fields or with a modifier never pick.
export function digitTypeIndex(event: KeyLike, offered: number): number | null {
  if (isFieldTarget(event.target, ["INPUT", "TEXTAREA"]) || event.ctrlKey || event.metaKey || event.altKey) return null;
  if (!/^\d$/.test(event.key)) return null;
  const index = Number(event.key) - 1;
  return index >= 0 && index < QUICK_TYPE_LIMIT && index < offered ? index : null;
}

export type TypeIcon = "triangle" | "ban" | "exit" | "exclamation" | "note" | "gavel";

const ICON_WORDS: readonly [string, TypeIcon][] = [
  ["bolo", "triangle"],
  ["ban", "ban"],
  ["kick", "exit"],
  ["warn", "exclamation"],
  ["note", "note"],
];

export function punishmentTypeIcon(name: string): TypeIcon {
  const lower = name.toLowerCase();
  return ICON_WORDS.find(([word]) => lower.includes(word))?.[1] ?? "gavel";
}

// The service's own detail, or the description without its leading "CODE: ".
export function createErrorText(error: unknown): string {
  if (isApiError(error)) return error.body.detail;
  return describeError(error).replace(/^[A-Z_]+: /, "");
}

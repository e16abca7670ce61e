// The rules of the punishment forms and the punishment list.
import type { Punishment } from "../../../api/records";

export const USERNAME_MAX = 20;
export const REASON_MAX = 1000;
export const EVIDENCE_MAX = 512;

const underscores = (name: string) => name.split("_").length - 1;

export const isRobloxUsername = (name: string): boolean =>
  /^[A-Za-z0-9](?:[A-Za-z0-9_]{1,18})[A-Za-z0-9]$/.test(name) && underscores(name) <= 1;

export function usernameHint(name: string): string | null {
  if (name === "") return null;
  if (name.length < 3) return "Roblox usernames are at least 3 characters.";
  if (name.startsWith("_") || name.endsWith("_")) return "Roblox usernames cannot start or end with an underscore.";
  if (underscores(name) > 1) return "Roblox usernames have at most one underscore.";
  return null;
}

export const isEvidenceLink = (text: string): boolean => /^https?:\/\/\S+$/i.test(text);

export const evidenceAllowed = (evidence: string): boolean => evidence === "" || isEvidenceLink(evidence);

// A fresh first page over the shown list: records deleted elsewhere drop out of the page's time span,
// records of further pages stay.
export function mergeFirstPage(current: readonly Punishment[] | null, page: readonly Punishment[]): Punishment[] {
  if (current === null || page.length === 0) return [...page];
  const ids = new Set(page.map((record) => record.id));
  const earliest = Math.min(...page.map((record) => record.issuedAt));
  return [...page, ...current.filter((record) => !ids.has(record.id) && record.issuedAt <= earliest)];
}

export function appendPage(current: readonly Punishment[], page: readonly Punishment[]): Punishment[] {
  const ids = new Set(current.map((record) => record.id));
  return [...current, ...page.filter((record) => !ids.has(record.id))];
}

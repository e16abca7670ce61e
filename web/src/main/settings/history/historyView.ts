// Which captures the History page shows, in which order, and what it says around them.
import type { HistoryEntry } from "../../../shared/nativeRecords";

export type HistorySort = "recent" | "seen" | "name";
export type HistoryFilter = "all" | "verified" | "unverified" | "banned";

export const SORT_OPTIONS = [
  { value: "recent", label: "Most recent" },
  { value: "seen", label: "Most seen" },
  { value: "name", label: "Name" },
] as const;

export const FILTER_OPTIONS = [
  { value: "all", label: "All" },
  { value: "verified", label: "Verified" },
  { value: "unverified", label: "Unverified" },
  { value: "banned", label: "Terminated" },
] as const;

const PASSES: Readonly<Record<HistoryFilter, (entry: HistoryEntry) => boolean>> = {
  all: () => true,
  verified: (entry) => entry.verified,
  unverified: (entry) => !entry.verified,
  banned: (entry) => entry.isBanned,
};

const byName = new Intl.Collator(undefined, { sensitivity: "base" });
const ORDER: Readonly<Record<HistorySort, (a: HistoryEntry, b: HistoryEntry) => number>> = {
  recent: (a, b) => b.lastSeen - a.lastSeen,
  seen: (a, b) => b.captures - a.captures || b.lastSeen - a.lastSeen,
  name: (a, b) => byName.compare(a.username, b.username),
};

// Array sort is stable, so equal entries keep the back end's order.
export function shownEntries(entries: readonly HistoryEntry[], search: string, sort: HistorySort, filter: HistoryFilter): HistoryEntry[] {
  const q = search.trim().toLowerCase();
  const matches = (entry: HistoryEntry) =>
    q === "" || entry.username.toLowerCase().includes(q) || (entry.displayName ?? "").toLowerCase().includes(q);
  return entries.filter((entry) => PASSES[filter](entry) && matches(entry)).sort(ORDER[sort]);
}

export const isNarrowed = (search: string, filter: HistoryFilter): boolean => search.trim() !== "" || filter !== "all";

export function countLine(shown: number, total: number): string {
  if (shown < total) return `Showing ${shown} of ${total}`;
  return `${total} ${total === 1 ? "capture" : "captures"}`;
}

export function emptyState(narrowed: boolean, total: number, keepHistory: boolean): { title: string; hint: string } {
  if (narrowed && total > 0) return { title: "Nothing matches", hint: "No captures match this search or filter." };
  if (keepHistory) return { title: "No captures yet", hint: "Press your capture key over a username in game and it shows up here." };
  return { title: "History is off", hint: "Turn Keep history on in Capture to remember the names you read." };
}

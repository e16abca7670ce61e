// The game feed: the snapshot's five activity logs as one list, newest first.
import type { ErlcSnapshot, PlayerRef } from "../../../api/records";
import { keepSameContent } from "../../../shared/sameContent";

export type FeedKind = "all" | "activity" | "kills" | "commands" | "calls";

export interface FeedEntry {
  kind: Exclude<FeedKind, "all">;
  at: number;
  actor: PlayerRef | null;
  verb: string;
  target: PlayerRef | null;
  object: string | null;
  key: string;
  server: boolean;
}

export const FEED_CAP = 120;

type Draft = Omit<FeedEntry, "key" | "server">;

const draft = (kind: Draft["kind"], at: number, actor: PlayerRef | null | undefined, verb: string, target?: PlayerRef | null, object?: string | null): Draft => ({
  kind,
  at,
  actor: actor ?? null,
  verb,
  target: target ?? null,
  object: object ?? null,
});

export const isGameServer = (ref: PlayerRef | null | undefined): boolean =>
  !ref || (!ref.username && ref.id === null) || ref.username === "Remote Server";

export function refName(ref: PlayerRef | null | undefined): string {
  if (!ref || isGameServer(ref)) return "Server";
  return ref.username || `Player ${ref.id}`;
}

// A target (a kill's victim, the moderator who answered a call) is always a player: one that names no one is
// an unknown player, not the game server that a nameless actor stands for.
export const targetName = (ref: PlayerRef): string => (!ref.username && ref.id === null ? "Unknown player" : refName(ref));

const refKey = (ref: PlayerRef | null) => (ref ? String(ref.id ?? ref.username ?? "") : "");

function drafts(snapshot: ErlcSnapshot): Draft[] {
  return [
    ...(snapshot.joinLogs ?? []).map((log) => draft("activity", log.at, log.player, log.joined ? "joined the server" : "left the server")),
    ...(snapshot.killLogs ?? []).map((log) => draft("kills", log.at, log.killer, "killed", log.killed)),
    ...(snapshot.commandLogs ?? []).map((log) => draft("commands", log.at, log.player, "ran the command", null, log.command)),
    ...(snapshot.modCalls ?? []).map((log) =>
      draft("calls", log.at, log.caller, log.moderator ? "called a moderator, answered by" : "called a moderator", log.moderator),
    ),
    ...(snapshot.emergencyCalls ?? []).map((log) =>
      draft("calls", log.at, log.caller, `called 911 (#${log.number})`, null, log.description || null),
    ),
  ];
}

export function buildFeed(snapshot: ErlcSnapshot): FeedEntry[] {
  // Array.prototype.sort is stable, so equal times keep the order of the logs.
  const sorted = drafts(snapshot).sort((a, b) => b.at - a.at);
  const seen = new Map<string, number>();
  return sorted.map((entry) => {
    const base = [entry.kind, entry.at, refKey(entry.actor), refKey(entry.target), entry.object ?? ""].join(":");
    const repeats = seen.get(base) ?? 0;
    seen.set(base, repeats + 1);
    return { ...entry, key: repeats === 0 ? base : `${base}:${repeats}`, server: isGameServer(entry.actor) };
  });
}

export function filterFeed(entries: readonly FeedEntry[], kind: FeedKind, query: string): FeedEntry[] {
  const wanted = query.trim().toLowerCase();
  const matches = (entry: FeedEntry) =>
    [entry.actor?.username, entry.target?.username, entry.object, entry.verb].some((text) => !!text && text.toLowerCase().includes(wanted));
  return entries.filter((entry) => (kind === "all" || entry.kind === kind) && (wanted === "" || matches(entry)));
}

// The new feed, with each entry that reads as before replaced by the object already drawn (and the old list
// itself when nothing changed), so memoised lines redraw only when their own entry changed.
export function keepUnchangedEntries(previous: readonly FeedEntry[], next: readonly FeedEntry[]): readonly FeedEntry[] {
  const drawn = new Map(previous.map((entry) => [entry.key, entry]));
  let reused = 0;
  const entries = next.map((entry) => {
    const old = drawn.get(entry.key);
    const kept = keepSameContent(old, entry);
    if (kept === old) reused += 1;
    return kept;
  });
  return reused === previous.length && entries.length === previous.length ? previous : entries;
}

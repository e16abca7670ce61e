// The feed of the snapshot shown, keeping the entries already drawn while they read the same (every refresh
// parses a fresh snapshot, which would otherwise redraw every line).
import { useState } from "react";
import type { ErlcSnapshot } from "../../../api/records";
import { buildFeed, keepUnchangedEntries, type FeedEntry } from "./feed";

interface Kept {
  seen: ErlcSnapshot | null | undefined;
  entries: readonly FeedEntry[] | null;
}

export function useFeed(snapshot: ErlcSnapshot | null | undefined): readonly FeedEntry[] | null {
  const [kept, setKept] = useState<Kept>(() => ({ seen: snapshot, entries: snapshot ? buildFeed(snapshot) : null }));
  if (kept.seen === snapshot) return kept.entries;
  // Adjusted during render, the documented way to follow a prop without an effect, so the new feed is drawn
  // in this same pass.
  const built = snapshot ? buildFeed(snapshot) : null;
  const entries = built && kept.entries ? keepUnchangedEntries(kept.entries, built) : built;
  setKept({ seen: snapshot, entries });
  return entries;
}

// A history entry for tests: a verified capture of `username`, seen once at `seen`.
import type { HistoryEntry } from "../../../shared/nativeRecords";

export const historyEntry = (username: string, extra: Partial<HistoryEntry> = {}, seen = 100): HistoryEntry => ({
  id: username.toLowerCase(),
  username,
  displayName: null,
  userId: null,
  avatarUrl: null,
  hasVerifiedBadge: false,
  isBanned: false,
  created: null,
  verified: true,
  score: 0.9,
  captures: 1,
  firstSeen: seen,
  lastSeen: seen,
  ...extra,
});

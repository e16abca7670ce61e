// Orders the snapshot's user-owned parts (settings, shortcuts) against the writes that change them: a poll
// sent before a write, or answered while one is out, still carries the old values and must not put them
// back over what the page shows.

export interface WriteSequence {
  /** Marks a write as sent; the returned function marks it answered (once). */
  begin(): () => void;
  /** A stamp to take when a poll is sent. */
  stamp(): number;
  /** Whether a poll sent at `stamp` may replace these values: no write was sent since, and none is out. */
  settled(stamp: number): boolean;
}

export function writeSequence(): WriteSequence {
  let sent = 0;
  let out = 0;
  return {
    begin() {
      sent += 1;
      out += 1;
      let answered = false;
      return () => {
        if (answered) return;
        answered = true;
        out -= 1;
      };
    },
    stamp: () => sent,
    settled: (stamp) => out === 0 && stamp === sent,
  };
}

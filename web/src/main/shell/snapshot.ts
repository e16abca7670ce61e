// Keeps the held snapshot object when a poll brings the same content, so nothing downstream renders again.
import type { StatusSnapshot } from "../../shared/nativeRecords";

export function keepUnchanged(held: StatusSnapshot | null, reply: StatusSnapshot): StatusSnapshot {
  return held !== null && JSON.stringify(held) === JSON.stringify(reply) ? held : reply;
}

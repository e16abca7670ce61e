// How a polled snapshot joins the held one.
import type { StatusSnapshot } from "../../shared/nativeRecords";

// Keeps the held snapshot object when a poll brings the same content, so nothing downstream renders again.
export function keepUnchanged(held: StatusSnapshot | null, reply: StatusSnapshot): StatusSnapshot {
  return held !== null && JSON.stringify(held) === JSON.stringify(reply) ? held : reply;
}

export interface PollFreshness {
  settings: boolean;
  keybinds: boolean;
}

// A poll overtaken by a write keeps the held settings or shortcuts; everything else comes from the reply.
export function joinPoll(held: StatusSnapshot | null, reply: StatusSnapshot, fresh: PollFreshness): StatusSnapshot {
  if (held === null) return reply;
  const joined = {
    ...reply,
    settings: fresh.settings ? reply.settings : held.settings,
    keybinds: fresh.keybinds ? reply.keybinds : held.keybinds,
  };
  return keepUnchanged(held, joined);
}

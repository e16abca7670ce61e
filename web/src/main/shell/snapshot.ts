// How a polled snapshot joins the held one.
import type { StatusSnapshot } from "../../shared/nativeRecords";
import { keepSameContent } from "../../shared/sameContent";

export interface PollFreshness {
  settings: boolean;
  keybinds: boolean;
}

// A poll overtaken by a write keeps the held settings or shortcuts; everything else comes from the reply, and
// whatever reads as before stays the held object, so nothing downstream renders again for it.
export function joinPoll(held: StatusSnapshot | null, reply: StatusSnapshot, fresh: PollFreshness): StatusSnapshot {
  if (held === null) return reply;
  const joined = {
    ...reply,
    settings: fresh.settings ? reply.settings : held.settings,
    keybinds: fresh.keybinds ? reply.keybinds : held.keybinds,
  };
  return keepSameContent(held, joined);
}

// What the result card shows for a read name: the derived texts and chips, without a DOM.
import { formatHours } from "../api/display";
import type { ErlcPlayer, Playtime } from "../api/records";
import type { Candidate, RobloxUser } from "../shared/nativeRecords";
import { robloxIdText } from "./cardState";

export const COPIED_FEEDBACK_MS = 1200;

export interface SummaryRecord {
  live: ErlcPlayer | null;
  playtime: Playtime | null;
}

export interface SummaryFacts {
  displayName: string;
  id: string | null;
  image: string | null;
  inGame: boolean;
  /** The team chip, "Not in Game", or the placeholder while the record loads. */
  presence: { kind: "team"; team: string | null } | { kind: "notInGame" } | { kind: "loading" };
  permission: string | null;
  sessionTime: string | null;
}

export function summaryFacts(candidate: Candidate, user: RobloxUser | null, record: SummaryRecord | null, headshot: string | null): SummaryFacts {
  const live = record?.live ?? null;
  const playtime = record?.playtime ?? null;
  return {
    displayName: user?.name || candidate.username,
    id: robloxIdText(user?.id) ?? robloxIdText(live?.id),
    image: user?.avatarUrl || headshot || null,
    inGame: live !== null,
    presence: record === null ? { kind: "loading" } : live !== null ? { kind: "team", team: live.team ?? null } : { kind: "notInGame" },
    permission: live?.permission && live.permission !== "Normal" ? live.permission : null,
    sessionTime: playtime?.inServer && playtime.liveSeconds > 0 ? `${formatHours(playtime.liveSeconds)} this session` : null,
  };
}

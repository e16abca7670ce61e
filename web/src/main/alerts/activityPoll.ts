// One poll of the server's recent punishments and active shifts, compared with the last good one.
import type { Punishment, Shift } from "../../api/records";
import type { CustomAlert } from "../../shared/nativeRecords";
import { customAlertMatches } from "./customAlerts";

export const ACTIVITY_POLL_MS = 20_000;
export const RECENT_PUNISHMENTS = 10;

export interface ActivityBaseline {
  /** Ids of the punishments of the last good poll; null before the first. */
  punishmentIds: ReadonlySet<string> | null;
  /**
   * The oldest `issuedAt` of the last good poll when it listed all ten, else null: records at or below it
   * may have been there unlisted, and one of them shows only when a newer record was deleted.
   */
  listedDownTo: number | null;
  /** User ids on shift at the last good poll; null before the first. */
  shiftUsers: ReadonlySet<string> | null;
}

export const FIRST_BASELINE: ActivityBaseline = Object.freeze({ punishmentIds: null, listedDownTo: null, shiftUsers: null });

export interface PollReplies {
  /** The ten newest punishments, or null when they were not asked for or did not come back. */
  punishments: readonly Punishment[] | null;
  shifts: readonly Shift[] | null;
}

export interface PollContext {
  me: string | null;
  serverId: string;
  alerts: readonly CustomAlert[];
  dingPunishments: boolean;
}

export interface PollOutcome {
  baseline: ActivityBaseline;
  /** New punishments that a custom alert asks for, in list order. */
  matched: Punishment[];
  dings: number;
}

export function applyPoll(baseline: ActivityBaseline, replies: PollReplies, context: PollContext): PollOutcome {
  let next = baseline;
  let matched: Punishment[] = [];
  let dings = 0;

  if (replies.punishments !== null) {
    const items = replies.punishments;
    const seen = baseline.punishmentIds;
    const floor = baseline.listedDownTo;
    // A record no earlier poll listed is new, back-dated or not, unless it may only have slid up from below.
    const slidUp = (item: Punishment) => floor !== null && item.issuedAt <= floor;
    const fresh = seen === null ? [] : items.filter((item) => !seen.has(item.id) && !slidUp(item) && item.moderatorId !== context.me);
    matched = fresh.filter((item) => customAlertMatches(context.alerts, "punishment", item.type, context.serverId));
    if (context.dingPunishments) dings += fresh.length - matched.length;
    next = {
      ...next,
      punishmentIds: new Set(items.map((item) => item.id)),
      listedDownTo: items.length >= RECENT_PUNISHMENTS ? Math.min(...items.map((item) => item.issuedAt)) : null,
    };
  }

  if (replies.shifts !== null) {
    const seen = baseline.shiftUsers;
    if (seen !== null) dings += replies.shifts.filter((entry) => !seen.has(entry.userId) && entry.userId !== context.me).length;
    next = { ...next, shiftUsers: new Set(replies.shifts.map((entry) => entry.userId)) };
  }

  return { baseline: next, matched, dings };
}

export function punishmentAlertText(item: Pick<Punishment, "username" | "type">, label: string): string {
  const text = `${item.username} was given a ${item.type}`;
  return label === "" ? text : `${text} in ${label}`;
}

// One poll of the server's recent punishments and active shifts, compared with the last good one.
import type { Punishment, Shift } from "../../api/records";
import type { CustomAlert } from "../../shared/nativeRecords";
import { customAlertMatches } from "./customAlerts";

export const ACTIVITY_POLL_MS = 20_000;
export const RECENT_PUNISHMENTS = 10;

export interface ActivityBaseline {
  /** Ids of the punishments of the last good poll; null before the first. */
  punishmentIds: ReadonlySet<string> | null;
  /** The newest `issuedAt` seen so far, so a record that slides into the ten newest is not new. */
  newestIssuedAt: number;
  /** User ids on shift at the last good poll; null before the first. */
  shiftUsers: ReadonlySet<string> | null;
}

export const FIRST_BASELINE: ActivityBaseline = Object.freeze({ punishmentIds: null, newestIssuedAt: -Infinity, shiftUsers: null });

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
    const fresh =
      seen === null
        ? []
        : items.filter((item) => !seen.has(item.id) && item.issuedAt >= baseline.newestIssuedAt && item.moderatorId !== context.me);
    matched = fresh.filter((item) => customAlertMatches(context.alerts, "punishment", item.type, context.serverId));
    if (context.dingPunishments) dings += fresh.length - matched.length;
    next = {
      ...next,
      punishmentIds: new Set(items.map((item) => item.id)),
      newestIssuedAt: items.reduce((newest, item) => Math.max(newest, item.issuedAt), baseline.newestIssuedAt),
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

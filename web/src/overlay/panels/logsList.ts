// The logs panel's texts.
import type { Member, Punishment } from "../../api/records";

export const entriesBadge = (count: number): string => `${count} ${count === 1 ? "entry" : "entries"}`;

export function moderatorName(record: Pick<Punishment, "moderatorId">, member: Member | undefined): string {
  if (member) return member.displayName;
  return record.moderatorId ? "Staff member" : "Unknown moderator";
}

export const moderatorIds = (records: readonly Pick<Punishment, "moderatorId">[] | null): string[] =>
  (records ?? []).flatMap((record) => (record.moderatorId ? [record.moderatorId] : []));

export function formatLogDate(issuedAt: number, locale?: string): string {
  return new Date(issuedAt * 1000).toLocaleDateString(locale, { month: "numeric", day: "numeric", year: "numeric" });
}

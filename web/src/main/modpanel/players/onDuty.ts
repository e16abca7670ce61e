// The on-duty list's order, live durations and texts.
import type { Member, Shift } from "../../../api/records";

export function sortShifts(shifts: readonly Shift[]): Shift[] {
  return [...shifts].sort((a, b) => Number(a.onBreak) - Number(b.onBreak) || b.durationSeconds - a.durationSeconds);
}

// On duty the time runs on from the poll's value; on break it stands still.
export function liveDuration(shift: Pick<Shift, "onBreak" | "durationSeconds">, arrivedAtMs: number, nowMs: number): number {
  if (shift.onBreak) return shift.durationSeconds;
  return shift.durationSeconds + Math.max(0, Math.floor((nowMs - arrivedAtMs) / 1000));
}

export function onDutySubLine(shifts: readonly Shift[]): string {
  const onBreak = shifts.filter((shift) => shift.onBreak).length;
  const onDuty = shifts.length - onBreak;
  return `${onDuty} on duty${onBreak > 0 ? `, ${onBreak} on break` : ""}`;
}

export function staffName(shift: Shift, me: string | null | undefined, member: Member | undefined): string {
  if (me && shift.userId === me) return "You";
  return member?.displayName || shift.nickname || "Staff member";
}

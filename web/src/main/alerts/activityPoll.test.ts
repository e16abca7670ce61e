import { describe, expect, it } from "vitest";
import type { Punishment } from "../../api/records";
import { punishment } from "../modpanel/panel.fixture";
import { applyPoll, FIRST_BASELINE, RECENT_PUNISHMENTS, type ActivityBaseline } from "./activityPoll";

const CONTEXT = { me: "me", serverId: "100", alerts: [], dingPunishments: true };

// Records p{t} issued at t, newest first, as the service lists them.
const records = (...times: number[]): Punishment[] => times.map((time) => punishment(`p${time}`, time));
const range = (from: number, to: number): number[] => Array.from({ length: from - to + 1 }, (_, index) => from - index);

function newAfter(polls: Punishment[][]): number {
  let baseline: ActivityBaseline = FIRST_BASELINE;
  let dings = 0;
  for (const items of polls) ({ baseline, dings } = applyPoll(baseline, { punishments: items, shifts: null }, CONTEXT));
  return dings;
}

describe("which punishments a poll takes for new", () => {
  const full = range(20, 11); // the ten newest of a busy server

  it.each([
    ["one logged since", [records(...full), records(21, ...range(20, 12))], 1],
    ["one logged late with an older time, between the listed ones", [records(...full), records(...range(20, 16), 15.5, ...range(15, 12))], 1],
    ["one back-dated below everything listed, while fewer than ten were listed", [records(20, 15), records(20, 15, 3)], 1],
    ["an older one that slid into the ten newest because a newer one was deleted", [records(...full), records(...range(19, 10))], 0],
    ["one that dropped out of the ten and slid back in after a deletion", [records(...full), records(21, ...range(20, 12)), records(...range(20, 11))], 0],
    ["eleven logged between two polls: the ten newest of them", [records(...full), records(...range(31, 22))], 10],
    ["the same list again", [records(...full), records(...full)], 0],
  ])("%s", (_name, polls, dings) => {
    expect(polls.every((items) => items.length <= RECENT_PUNISHMENTS)).toBe(true);
    expect(newAfter(polls)).toBe(dings);
  });
});

import { describe, expect, it } from "vitest";
import { classNames } from "../shared/classNames";
import {
  formatClock,
  formatHours,
  locationLabel,
  punishmentTone,
  serverIconUrl,
  shiftElapsed,
  teamCallsignLabel,
  teamLabel,
} from "./display";
import type { Shift } from "./records";

describe("display helpers", () => {
  it.each([
    [formatClock, 59.9, "0:59"],
    [formatClock, 3600, "1:00:00"],
    [formatClock, -5, "0:00"],
    [formatClock, 605, "10:05"],
    [formatHours, 3660, "1h 1m"],
    [formatHours, 7200, "2h"],
    [formatHours, 59, "0m"],
  ])("%o(%s) gives %s", (format, seconds, text) => {
    expect(format(seconds)).toBe(text);
  });

  it.each([
    ["Sheriff", "S-12", "Law Enforcement (S) - S-12"],
    [" police ", null, "Law Enforcement (P)"],
    [null, null, "No team"],
    ["", "  ", "No team"],
    ["Fire", "F1", "Fire - F1"],
  ])("teamCallsignLabel(%j, %j) gives %s", (team, callsign, text) => {
    expect(teamCallsignLabel(team, callsign)).toBe(text);
  });

  it("labels teams", () => {
    expect([" Fire ", "", null].map(teamLabel)).toEqual(["Fire", undefined, undefined]);
  });

  it.each([
    [{ x: 0, z: 0, postal: "201", street: "Main St" }, "201, Main St"],
    [{ x: 0, z: 0, street: "Main St" }, "Main St"],
    [{ x: 0, z: 0, postal: "201" }, "Postal 201"],
    [{ x: 0, z: 0 }, undefined],
    [undefined, undefined],
  ])("locationLabel(%j) gives %s", (location, text) => {
    expect(locationLabel(location)).toBe(text);
  });

  it("counts a shift's time without its breaks", () => {
    const shift = { onBreak: false, startedAt: 1000, breakSeconds: 100, addedSeconds: 50, removedSeconds: 20, durationSeconds: 7 } as Shift;
    expect(shiftElapsed(shift, 2_000_999)).toBe(2000 - 1000 - 100 + 50 - 20);
    expect(shiftElapsed({ ...shift, onBreak: true }, 2_000_000)).toBe(7);
    expect(shiftElapsed({ ...shift, startedAt: 5000 }, 2_000_000)).toBe(0);
    expect(shiftElapsed(null, 2_000_000)).toBe(0);
  });

  it.each([
    ["Permanent Ban", "bad"],
    ["BOLO", "bad"],
    ["Termination", "bad"],
    ["Kick", "warn"],
    ["Strike 2", "warn"],
    ["Note", "neutral"],
  ])("punishmentTone(%s) is %s", (type, tone) => {
    expect(punishmentTone(type)).toBe(tone);
  });

  it("builds server icon URLs, animated ones as gif", () => {
    expect(serverIconUrl({ id: "9", icon: "a_abc" })).toMatch(/\/icons\/9\/a_abc\.gif\?size=128$/);
    expect(serverIconUrl({ id: "9", icon: "abc" }, 64)).toMatch(/\/icons\/9\/abc\.png\?size=64$/);
    expect(serverIconUrl({ id: "9", icon: null })).toBeUndefined();
  });

  it("joins class names, flattening lists and dropping empty values", () => {
    expect(classNames("a", null, ["b", false, ["c", ""]], undefined)).toBe("a b c");
  });
});

import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { classNames } from "../shared/classNames";
import { Avatar } from "../shared/controls/Avatar";
import {
  formatClock,
  formatHours,
  initials,
  locationLabel,
  punishmentTone,
  serverIconUrl,
  shiftElapsed,
  teamCallsignLabel,
  teamLabel,
  teamTone,
} from "./display";
import type { Shift } from "./records";
import { TeamChip } from "../shared/controls/TeamChip";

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

  it("tones and labels teams", () => {
    expect(["POLICE", "Sheriff", "fire", "DOT", "Jail", "Civilian", null].map(teamTone)).toEqual([
      "police",
      "sheriff",
      "fire",
      "dot",
      "jail",
      "civilian",
      "civilian",
    ]);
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

  it.each([
    ["  ", "?"],
    ["ana maria lopez", "AM"],
    ["ana", "A"],
  ])("initials(%j) gives %s", (name, text) => {
    expect(initials(name)).toBe(text);
  });

  it("joins class names, flattening lists and dropping empty values", () => {
    expect(classNames("a", null, ["b", false, ["c", ""]], undefined)).toBe("a b c");
  });
});

describe("record components", () => {
  it("shows initials when the avatar picture fails to load", () => {
    const { container } = render(<Avatar src="https://img.example/a.png" name="ana maria" round />);
    const image = container.querySelector("img") as HTMLImageElement;
    expect(image.getAttribute("alt")).toBe("");
    act(() => void image.dispatchEvent(new Event("error")));
    expect(container.textContent).toBe("AM");
    expect(container.firstElementChild?.getAttribute("aria-hidden")).toBe("true");
  });

  it("tones a team chip by its team", () => {
    const { container } = render(<TeamChip team="Sheriff" />);
    expect(container.firstElementChild).toHaveAttribute("data-tone", "sheriff");
    expect(render(<TeamChip team={null} />).container.textContent).toBe("No team");
  });
});

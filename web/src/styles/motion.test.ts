import { renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { MotionPresets, riseIn, sidePanel, useMotionSafeVariants, withoutMovement } from "./motion";

let systemReducesMotion = false;
vi.mock("motion/react", async (original) => ({ ...(await original<object>()), useReducedMotion: () => systemReducesMotion }));

describe("withoutMovement", () => {
  it("keeps opacity and transitions and drops x, y and scale, also from computed states", () => {
    const still = withoutMovement(riseIn);
    expect(still.hidden).toEqual({ opacity: 0 });
    expect(still.visible).toEqual({ opacity: 1, transition: (riseIn.visible as { transition: unknown }).transition });
    const panel = withoutMovement(sidePanel);
    const hidden = panel.hidden as (d: number) => unknown;
    expect(hidden(1)).toEqual({ opacity: 0 });
    expect((sidePanel.hidden as (d: number) => unknown)(-1)).toEqual({ opacity: 0, x: 8, scale: 0.98 });
  });
});

describe("useMotionSafeVariants", () => {
  it.each([
    [true, { opacity: 0 }],
    [false, { opacity: 0, y: 10, scale: 0.97 }],
  ])("with reduced motion %s gives the hidden state %j", (reduced, hidden) => {
    systemReducesMotion = reduced;
    const { result } = renderHook(() => useMotionSafeVariants(riseIn));
    expect(result.current.hidden).toEqual(hidden);
  });
});

interface Spring {
  stiffness: number;
  damping: number;
  mass: number;
}

const SETTLED = 0.001;
const LONGEST_SPRING_S = 2;
const SPRING_STEP_S = 0.001;
const EASING_POINTS = 24;

// A spring from rest at 0 to rest at 1, as a CSS easing: its path sampled into `linear()` over the time it
// takes to settle. An underdamped spring's overshoot stays in the samples. Stylesheets write the result out
// (the overlay card's entry), and the test below keeps them equal to it.
function springEasing({ stiffness, damping, mass }: Spring): { easing: string; seconds: number } {
  const path = [0];
  let position = 0;
  let velocity = 0;
  let elapsed = 0;
  while (elapsed < LONGEST_SPRING_S && (Math.abs(1 - position) > SETTLED || Math.abs(velocity) > SETTLED * 10)) {
    velocity += ((stiffness * (1 - position) - damping * velocity) / mass) * SPRING_STEP_S;
    position += velocity * SPRING_STEP_S;
    elapsed += SPRING_STEP_S;
    path.push(position);
  }
  const sample = (i: number) => path[Math.round((i / EASING_POINTS) * (path.length - 1))] ?? 1;
  const points = Array.from({ length: EASING_POINTS + 1 }, (_, i) => (i === EASING_POINTS ? 1 : Number(sample(i).toFixed(4))));
  return { easing: `linear(${points.join(", ")})`, seconds: Number(elapsed.toFixed(3)) };
}

const easingPoints = (easing: string) => easing.replace(/^linear\(|\)$/g, "").split(", ").map(Number);

describe("springEasing", () => {
  it.each([
    ["an overdamped spring", { stiffness: 640, damping: 46, mass: 0.7 }, false],
    ["an underdamped spring", { stiffness: 300, damping: 8, mass: 1 }, true],
  ])("samples %s from 0 to 1 over the time it takes to settle", (_, spring, overshoots) => {
    const { easing, seconds } = springEasing(spring);
    const points = easingPoints(easing);
    expect(points).toHaveLength(25);
    expect(points[0]).toBe(0);
    expect(points.at(-1)).toBe(1);
    expect(Math.max(...points) > 1).toBe(overshoots);
    const rises = points.every((point, i) => i === 0 || point >= (points[i - 1] ?? 0));
    expect(points.every(Number.isFinite)).toBe(true);
    expect(rises).toBe(!overshoots);
    expect(seconds).toBeGreaterThan(0.1);
    expect(seconds).toBeLessThanOrEqual(2);
  });

  it("is what the overlay card's entry is written with: the snappy spring and the standard fade", () => {
    const drop = springEasing(MotionPresets.springs.snappy);
    const fade = `${MotionPresets.durations.fast}s cubic-bezier(${MotionPresets.easings.standard.join(", ")})`;
    const overlayStyles = readFileSync(join(__dirname, "../overlay/overlay.css"), "utf8");
    const entry = /\.ov-card-entry \{\s*animation:\s*([^;]*);/.exec(overlayStyles)?.[1]?.replace(/\s+/g, " ");
    expect(entry).toBe(`ov-card-drop ${drop.seconds}s ${drop.easing}, ov-card-fade ${fade}`);
    expect(drop.seconds).toBeGreaterThan(0.35);
    expect(drop.seconds).toBeLessThan(0.5);
  });

  it("is the stylesheets' snappy spring, which the toast stack moves with", () => {
    const { easing, seconds } = springEasing(MotionPresets.springs.snappy);
    const tokens = readFileSync(join(__dirname, "tokens.css"), "utf8");
    const token = /--qx-spring-snappy:\s*([^;]*);/.exec(tokens)?.[1]?.replace(/\s+/g, " ");
    expect(token).toBe(`${seconds}s ${easing}`);
  });
});

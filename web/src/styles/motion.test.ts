import { renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { dropIn, sidePanel, useMotionSafeVariants, withoutMovement } from "./motion";

let systemReducesMotion = false;
vi.mock("motion/react", async (original) => ({ ...(await original<object>()), useReducedMotion: () => systemReducesMotion }));

describe("withoutMovement", () => {
  it("keeps opacity and transitions and drops x, y and scale, also from computed states", () => {
    const still = withoutMovement(dropIn);
    expect(still.hidden).toEqual({ opacity: 0 });
    expect(still.visible).toEqual({ opacity: 1, transition: (dropIn.visible as { transition: unknown }).transition });
    const panel = withoutMovement(sidePanel);
    const hidden = panel.hidden as (d: number) => unknown;
    expect(hidden(1)).toEqual({ opacity: 0 });
    expect((sidePanel.hidden as (d: number) => unknown)(-1)).toEqual({ opacity: 0, x: 8, scale: 0.98 });
  });
});

describe("useMotionSafeVariants", () => {
  it.each([
    [true, { opacity: 0 }],
    [false, { opacity: 0, y: -10, scale: 0.97 }],
  ])("with reduced motion %s gives the hidden state %j", (reduced, hidden) => {
    systemReducesMotion = reduced;
    const { result } = renderHook(() => useMotionSafeVariants(dropIn));
    expect(result.current.hidden).toEqual(hidden);
  });
});

import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { ProgressTrack } from "./ProgressTrack";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date", "performance", "requestAnimationFrame", "cancelAnimationFrame"] });
});
afterEach(() => vi.useRealTimers());

const frames = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

// The download's size becomes known while the sliding bar is on its way (or standing in the middle).
it.each([
  ["while the bar slides", false],
  ["with reduced motion, the bar standing in the middle", true],
])("draws a known share from the left edge of the track %s", async (_name, still) => {
  const view = render(<ProgressTrack percent={null} empty={false} still={still} />);
  await frames(700);
  const slider = view.container.querySelector<HTMLElement>(".tolvo-boot-slider");
  expect(slider?.style.transform).toMatch(/translateX/);

  view.rerender(<ProgressTrack percent={57} empty={false} still={still} />);
  await frames(400);
  const fill = view.container.querySelector<HTMLElement>(".tolvo-boot-fill");
  expect(view.container.querySelector(".tolvo-boot-slider")).toBeNull();
  expect(fill?.style.width).toBe("57%");
  expect(fill?.style.transform ?? "").toMatch(/^(none)?$/);
});

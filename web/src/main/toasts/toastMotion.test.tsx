import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { forgetLoadedNotifications } from "./notificationStore";
import type { Toast } from "./ToastProvider";

// The system's reduced-motion setting, as the animation library reads it: once, then on each change.
const setting = { reduced: false, listeners: [] as (() => void)[] };
window.matchMedia = vi.fn((query: string) => ({
  get matches() {
    return setting.reduced && query.includes("reduce");
  },
  media: query,
  addEventListener: (_type: string, listener: () => void) => setting.listeners.push(listener),
  removeEventListener: vi.fn(),
  addListener: vi.fn(),
  removeListener: vi.fn(),
})) as never;

const { ToastProvider, useToast } = await import("./ToastProvider");

// How a new card looks 48 ms after its push.
async function cardEntering(reduced: boolean): Promise<{ opacity: number; transform: string }> {
  setting.reduced = reduced;
  for (const listener of setting.listeners) listener();
  let push: (toast: Toast) => void = () => undefined;
  function Pusher() {
    push = useToast();
    return null;
  }
  render(
    <ToastProvider>
      <Pusher />
    </ToastProvider>,
  );
  act(() => push({ title: "Shift started" }));
  await act(async () => void (await vi.advanceTimersByTimeAsync(48)));
  const layer = document.querySelector<HTMLElement>(".tolvo-toast-layer");
  if (!layer) throw new Error("no card");
  return { opacity: Number(layer.style.opacity), transform: layer.style.transform };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date", "performance", "requestAnimationFrame", "cancelAnimationFrame"] });
  localStorage.clear();
  forgetLoadedNotifications();
});
afterEach(() => vi.useRealTimers());

it.each([
  ["slides up and grows in", false, true],
  ["only fades in with reduced motion", true, false],
])("a new toast %s", async (_name, reduced, moves) => {
  const { opacity, transform } = await cardEntering(reduced);
  expect(opacity).toBeGreaterThan(0);
  expect(opacity).toBeLessThan(1);
  const still = transform === "" || transform === "none";
  expect(still).toBe(!moves);
});

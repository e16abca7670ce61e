import { act, fireEvent, render, screen } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { forgetLoadedNotifications, readNotifications } from "./notificationStore";
import { ToastProvider, useToast, type Toast } from "./ToastProvider";

let push: (toast: Toast) => void = () => undefined;
function Pusher() {
  push = useToast();
  return null;
}

const cards = () => [...document.querySelectorAll(".tolvo-toast")];
const region = () => screen.getByRole("region", { name: "Notifications" });
const advance = async (ms: number) => {
  for (let left = ms; left > 0; left -= 100) await act(async () => void (await vi.advanceTimersByTimeAsync(Math.min(100, left))));
};

// Cards leave at once, so the tests see the stack and not its exit animations.
MotionGlobalConfig.skipAnimations = true;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date", "performance", "requestAnimationFrame", "cancelAnimationFrame"] });
  localStorage.clear();
  forgetLoadedNotifications();
  render(
    <ToastProvider>
      <Pusher />
    </ToastProvider>,
  );
});
afterEach(() => vi.useRealTimers());

describe("the toast stack", () => {
  it("merges a repeated toast into one card with a badge, and records both pushes", () => {
    act(() => push({ title: "Saved" }));
    act(() => push({ title: "Saved" }));
    expect(cards()).toHaveLength(1);
    expect(document.querySelector(".tolvo-toast-count")?.textContent).toBe("2");
    expect(readNotifications()).toHaveLength(2);
  });

  it("dismisses a card when its lifetime runs out, but not while the pointer rests on the stack", async () => {
    act(() => push({ title: "Saved" }));
    await advance(4_000);
    fireEvent.pointerEnter(region());
    act(() => push({ title: "Another", kind: "error" }));
    await advance(30_000);
    expect(cards()).toHaveLength(2);
    fireEvent.pointerLeave(region());
    await advance(1_600);
    expect(cards().map((card) => card.textContent)).toEqual(["Another"]);
    await advance(7_000);
    expect(cards()).toHaveLength(0);
  });

  it("summarises an expanded stack and clears it all", async () => {
    for (const title of ["a", "b", "c", "d", "e", "f", "g"]) act(() => push({ title }));
    fireEvent.pointerEnter(region());
    expect(screen.getByText("Newest 6 of 7")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Clear all" }));
    await advance(500);
    expect(cards()).toHaveLength(0);
  });

  it("ends the pointer's pause on Clear all, so a later mod call still goes after its 12 s", async () => {
    for (const title of ["a", "b"]) act(() => push({ title }));
    fireEvent.pointerEnter(region());
    fireEvent.click(screen.getByRole("button", { name: "Clear all" }));
    // The cleared cards leave under the pointer: no leave event follows.
    act(() => push({ kind: "modcall", meta: "Mod call", title: "AnaPlays needs a moderator" }));
    await advance(11_900);
    expect(cards()).toHaveLength(1);
    await advance(400);
    expect(cards()).toHaveLength(0);
  });

  it("runs an action and dismisses its card", async () => {
    const run = vi.fn();
    act(() => push({ title: "Shift started", kind: "prompt", action: { label: "Undo", run } }));
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(run).toHaveBeenCalledTimes(1);
    await advance(500);
    expect(cards()).toHaveLength(0);
  });
});

it("does nothing outside a provider", () => {
  let outside: (toast: Toast) => void = () => undefined;
  function Outside() {
    outside = useToast();
    return null;
  }
  render(<Outside />);
  expect(() => outside({ title: "x" })).not.toThrow();
});

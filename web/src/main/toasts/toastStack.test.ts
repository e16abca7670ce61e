import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { countBadge, emergencyTone, mergeKey, pushToast, stackLayout, type Toast, type ToastEntry } from "./toastStack";
import { ToastTimers } from "./toastTimers";

function pushAll(toasts: Toast[]): { entries: ToastEntry[]; dropped: number[] } {
  let entries: ToastEntry[] = [];
  let next = 1;
  const dropped: number[] = [];
  for (const toast of toasts) {
    const result = pushToast(entries, toast, next);
    if (result.id === next) next++;
    entries = result.entries;
    dropped.push(...result.dropped);
  }
  return { entries, dropped };
}

describe("pushing toasts", () => {
  it("merges by kind, meta and title, moving the entry to the front with a count", () => {
    const { entries } = pushAll([{ title: "Saved" }, { title: "Other" }, { title: "Saved", kind: "done" }]);
    expect(entries.map((entry) => [entry.id, entry.title, entry.count])).toEqual([[1, "Saved", 2], [2, "Other", 1]]);
  });

  it.each([
    [{ title: "A", kind: "error" }, { title: "A" }],
    [{ title: "A", meta: "Alert" }, { title: "A" }],
  ] as [Toast, Toast][])("keeps toasts of another kind or meta apart", (first, second) => {
    expect(mergeKey(first)).not.toBe(mergeKey(second));
    expect(pushAll([first, second]).entries).toHaveLength(2);
  });

  it("lets a merging push replace only the fields it carries", () => {
    const run = () => undefined;
    const { entries } = pushAll([
      { title: "Shift", body: "old body", source: "Main" },
      { title: "Shift", action: { label: "Undo", run } },
    ]);
    expect(entries[0]).toMatchObject({ body: "old body", source: "Main", action: { label: "Undo" }, count: 2, id: 1 });
  });

  it("drops the oldest of 31 distinct toasts and names it for its timer", () => {
    const { entries, dropped } = pushAll(Array.from({ length: 31 }, (_, i) => ({ title: `t${i + 1}` })));
    expect(entries).toHaveLength(30);
    expect(entries[0]?.title).toBe("t31");
    expect(dropped).toEqual([1]);
  });

  it("writes counts above 99 as 99+ and tones emergencies by team", () => {
    expect([countBadge(2), countBadge(99), countBadge(100)]).toEqual(["2", "99", "99+"]);
    expect([emergencyTone("Police"), emergencyTone("DOT"), emergencyTone("Civilian"), emergencyTone(undefined), emergencyTone("pirates")]).toEqual([
      "police",
      "dot",
      "civilian",
      "civilian",
      "civilian",
    ]);
  });
});

describe("the stack's layout", () => {
  const entries = (n: number) => pushAll(Array.from({ length: n }, (_, i) => ({ title: `t${i}` }))).entries;

  it("peeks three cards while collapsed, cut to the front card's height", () => {
    const layout = stackLayout(entries(4), new Map([[4, 70]]), false);
    expect(layout.places.map((place) => [place.y, place.scale, place.opacity, place.interactive])).toEqual([
      [-0, 1, 1, true],
      [-5, 0.94, 1, false],
      [-10, 0.88, 1, false],
      [-10, 0.88, 0, false],
    ]);
    expect(layout.places[1]?.clipHeight).toBe(70);
    expect(layout.regionHeight).toBe(80);
    expect(layout.summaryText).toBeNull();
  });

  it("spreads six measured cards while expanded, with the summary above", () => {
    const heights = new Map([[7, 60], [6, 80]]);
    const layout = stackLayout(entries(7), heights, true);
    expect(layout.places.slice(0, 3).map((place) => place.y)).toEqual([-0, -68, -156]);
    expect(layout.places.filter((place) => place.opacity === 1)).toHaveLength(6);
    const stack = 60 + 8 + 80 + 8 + 4 * 56 + 3 * 8;
    expect(layout.regionHeight).toBe(stack + 44);
    expect(layout.summaryAt).toBe(stack + 10);
    expect(layout.summaryText).toBe("Newest 6 of 7");
  });

  it.each([
    [2, "2 notifications"],
    [1, null],
    [0, null],
  ])("summarises %i entries as %s", (n, text) => {
    expect(stackLayout(entries(n), new Map(), true).summaryText).toBe(text);
  });
});

describe("toast timers", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ["300 ms left leaves 1,200 ms after the pointer leaves", 4_200, 1_200],
    ["8 s left leaves 8 s", 4_000, 8_000],
  ])("hovering with %s", (_name, elapsed, left) => {
    const expired = vi.fn();
    const timers = new ToastTimers(expired);
    timers.start(1, elapsed === 4_200 ? 4_500 : 12_000);
    vi.advanceTimersByTime(elapsed);
    timers.pause();
    vi.advanceTimersByTime(60_000);
    expect(expired).not.toHaveBeenCalled();
    timers.resume();
    vi.advanceTimersByTime(left - 1);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired).toHaveBeenCalledWith(1);
  });

  it("holds a toast started while paused until the resume, then gives it its full life", () => {
    const expired = vi.fn();
    const timers = new ToastTimers(expired);
    timers.pause();
    timers.start(2, 4_500);
    vi.advanceTimersByTime(10_000);
    timers.resume();
    vi.advanceTimersByTime(4_499);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired).toHaveBeenCalledWith(2);
  });

  it("restarts a merged entry from its full lifetime and never fires a forgotten one", () => {
    const expired = vi.fn();
    const timers = new ToastTimers(expired);
    timers.start(1, 4_500);
    timers.start(2, 4_500);
    vi.advanceTimersByTime(4_000);
    timers.start(1, 4_500);
    timers.forget(2);
    vi.advanceTimersByTime(4_499);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired.mock.calls).toEqual([[1]]);
  });
});

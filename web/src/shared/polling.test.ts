import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { startPolling, type PollWhile } from "./polling";
import { useFocusedInterval } from "./useFocusedInterval";

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("useFocusedInterval", () => {
  it("stops on blur and on focus calls at once, then every interval", async () => {
    vi.useFakeTimers();
    const callback = vi.fn();
    renderHook(() => useFocusedInterval(callback, 2000));
    expect(callback).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(callback).toHaveBeenCalledTimes(3);
    act(() => void window.dispatchEvent(new Event("blur")));
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(callback).toHaveBeenCalledTimes(3);
    act(() => void window.dispatchEvent(new Event("focus")));
    expect(callback).toHaveBeenCalledTimes(4);
    act(() => void window.dispatchEvent(new Event("focus")));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(callback).toHaveBeenCalledTimes(6);
  });
});

describe("startPolling", () => {
  // Polls counted after each step of one walk: start, two intervals, blur, hide, show, focus, stop.
  it.each<[PollWhile, boolean, number[]]>([
    ["focused", true, [1, 3, 3, 3, 3, 4, 4]],
    ["visible", true, [1, 3, 5, 5, 6, 7, 7]],
    ["always", true, [1, 3, 5, 7, 7, 7, 7]],
    ["always", false, [0, 2, 4, 6, 6, 6, 6]],
  ])("while %s, polling at the start %s", (mode, atStart, counts) => {
    vi.useFakeTimers();
    let visibility: DocumentVisibilityState = "visible";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    const poll = vi.fn();
    const seen: number[] = [];
    const stop = startPolling(poll, 1000, { while: mode, atStart });
    seen.push(poll.mock.calls.length);
    vi.advanceTimersByTime(2000);
    seen.push(poll.mock.calls.length);
    window.dispatchEvent(new Event("blur"));
    vi.advanceTimersByTime(2000);
    seen.push(poll.mock.calls.length);
    visibility = "hidden";
    document.dispatchEvent(new Event("visibilitychange"));
    vi.advanceTimersByTime(2000);
    seen.push(poll.mock.calls.length);
    visibility = "visible";
    document.dispatchEvent(new Event("visibilitychange"));
    seen.push(poll.mock.calls.length);
    window.dispatchEvent(new Event("focus"));
    seen.push(poll.mock.calls.length);
    stop();
    vi.advanceTimersByTime(5000);
    window.dispatchEvent(new Event("focus"));
    document.dispatchEvent(new Event("visibilitychange"));
    seen.push(poll.mock.calls.length);
    expect(seen).toEqual(counts);
  });
});

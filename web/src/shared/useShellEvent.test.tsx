import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installShellBridge, type InstalledBridge } from "../../test/shellBridge";
import type { EventSource } from "./followEvent";
import { useShellEvent } from "./useShellEvent";

// A source whose subscription resolves (or fails) when the test says so.
function heldSource<T>() {
  let deliver: (value: T) => void = () => undefined;
  let settle: { resolve: (stop: () => void) => void; reject: (reason: unknown) => void } | null = null;
  const unsubscribe = vi.fn();
  const subscribe = vi.fn<EventSource<T>>(
    (handler) =>
      new Promise((resolve, reject) => {
        deliver = handler;
        settle = { resolve, reject };
      }),
  );
  return {
    subscribe,
    unsubscribe,
    emit: (value: T) => act(() => deliver(value)),
    resolve: () => act(async () => settle?.resolve(unsubscribe)),
    reject: () => act(async () => settle?.reject("not running inside the desktop shell")),
  };
}

const reply = <T,>() => {
  let answer: (value: T | null) => void = () => undefined;
  const current = vi.fn(() => new Promise<T | null>((resolve) => (answer = resolve)));
  return { current, answer: (value: T | null) => act(async () => answer(value)) };
};

let shell: InstalledBridge | null = null;
afterEach(() => {
  shell?.remove();
  shell = null;
});

describe("useShellEvent", () => {
  it("follows a named shell event and hands on its payloads, which it cannot promise a type", async () => {
    shell = installShellBridge();
    const apply = vi.fn();
    renderHook(() => useShellEvent("test://count", apply));
    // @ts-expect-error a bare name hands on its payload unread, so only as unknown
    renderHook(() => useShellEvent<number>("test://count", vi.fn()));
    await act(async () => undefined);
    act(() => shell?.emit("test://count", 7));
    expect(apply).toHaveBeenCalledWith(7);
  });

  it("fills the gap with the current value, unless an event came first", async () => {
    const source = heldSource<string>();
    const read = reply<string>();
    const apply = vi.fn();
    renderHook(() => useShellEvent(source.subscribe, apply, read.current));
    expect(read.current).not.toHaveBeenCalled();
    await source.resolve();
    expect(read.current).toHaveBeenCalledTimes(1);
    await read.answer("now");
    expect(apply.mock.calls).toEqual([["now"]]);

    const late = heldSource<string>();
    const lateRead = reply<string>();
    const lateApply = vi.fn();
    renderHook(() => useShellEvent(late.subscribe, lateApply, lateRead.current));
    await late.resolve();
    late.emit("event");
    await lateRead.answer("stale");
    expect(lateApply.mock.calls).toEqual([["event"]]);
  });

  it("ends a subscription that resolves after the unmount, once, and delivers nothing more", async () => {
    const source = heldSource<string>();
    const read = reply<string>();
    const apply = vi.fn();
    const { unmount } = renderHook(() => useShellEvent(source.subscribe, apply, read.current));
    unmount();
    expect(source.unsubscribe).not.toHaveBeenCalled();
    await source.resolve();
    expect(source.unsubscribe).toHaveBeenCalledTimes(1);
    source.emit("too late");
    expect(read.current).not.toHaveBeenCalled();
    expect(apply).not.toHaveBeenCalled();
  });

  it("unsubscribes on unmount and keeps one subscription while the handlers change", async () => {
    const source = heldSource<string>();
    const first = vi.fn();
    const second = vi.fn();
    const { rerender, unmount } = renderHook(({ apply }) => useShellEvent(source.subscribe, apply), { initialProps: { apply: first } });
    await source.resolve();
    rerender({ apply: second });
    source.emit("x");
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith("x");
    expect(source.subscribe).toHaveBeenCalledTimes(1);
    unmount();
    expect(source.unsubscribe).toHaveBeenCalledTimes(1);
  });

  it("lets a failing subscription go without asking the current value or throwing", async () => {
    const source = heldSource<string>();
    const read = reply<string>();
    const { unmount } = renderHook(() => useShellEvent(source.subscribe, vi.fn(), read.current));
    await source.reject();
    expect(read.current).not.toHaveBeenCalled();
    unmount();
    expect(source.unsubscribe).not.toHaveBeenCalled();

    const throwing: EventSource<string> = () => {
      throw new Error("not running inside the desktop shell");
    };
    expect(() => renderHook(() => useShellEvent(throwing, vi.fn())).unmount()).not.toThrow();
  });

  it("stops following when the source becomes null", async () => {
    const source = heldSource<string>();
    const apply = vi.fn();
    const { rerender } = renderHook(({ from }) => useShellEvent(from, apply), { initialProps: { from: source.subscribe as EventSource<string> | null } });
    await source.resolve();
    rerender({ from: null });
    expect(source.unsubscribe).toHaveBeenCalledTimes(1);
    source.emit("after");
    expect(apply).not.toHaveBeenCalled();
  });
});

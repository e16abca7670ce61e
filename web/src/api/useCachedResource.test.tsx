import { act, render, renderHook } from "@testing-library/react";
import { memo } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { errorRecord } from "../../test/fakeHttp";
import { ApiError, networkError } from "./apiError";
import { clearCache, readCached, shareInFlight, writeCached } from "./responseCache";
import { useCachedResource } from "./useCachedResource";

// A fetch whose calls the test answers one by one.
function controlledFetch<T>() {
  const pending: { resolve: (value: T) => void; reject: (error: unknown) => void }[] = [];
  const fetch = vi.fn(() => new Promise<T>((resolve, reject) => pending.push({ resolve, reject })));
  return { fetch, pending };
}

const flush = () => act(async () => undefined);

beforeEach(() => {
  localStorage.clear();
  clearCache();
});
afterEach(() => vi.useRealTimers());

describe("ResponseCache", () => {
  it("clears every cache key on sign-out and nothing else", () => {
    writeCached("servers:1", ["a"], true);
    localStorage.setItem("tolvo.session", "{}");
    localStorage.setItem("tolvo.notifications", "[]");
    clearCache();
    expect(readCached("servers:1", true)).toBeUndefined();
    expect(Object.keys(localStorage).sort()).toEqual(["tolvo.notifications", "tolvo.session"]);
  });

  it("reads persisted values back into memory and shrugs off broken ones", () => {
    localStorage.setItem("tolvo.cache:map:1", '{"season":"fall"}');
    localStorage.setItem("tolvo.cache:map:2", "{broken");
    expect(readCached("map:1")).toBeUndefined();
    expect(readCached("map:1", true)).toEqual({ season: "fall" });
    localStorage.clear();
    expect(readCached("map:1")).toEqual({ season: "fall" });
    expect(readCached("map:2", true)).toBeUndefined();
  });

  it("shares a running fetch unless forced, and records only the newest", async () => {
    const { fetch, pending } = controlledFetch<number>();
    const a = shareInFlight("k", fetch);
    const b = shareInFlight("k", fetch);
    const c = shareInFlight("k", fetch, true);
    expect(a).toBe(b);
    expect(c).not.toBe(a);
    pending[0]?.resolve(1);
    await a;
    expect(shareInFlight("k", fetch)).toBe(c);
    pending[1]?.resolve(2);
    await c;
  });
});

describe("useCachedResource", () => {
  it("makes one request for two users of a key, and a second on refresh while the first runs", async () => {
    const { fetch, pending } = controlledFetch<string>();
    const { result } = renderHook(() => [useCachedResource("snapshot:1", fetch), useCachedResource("snapshot:1", fetch)]);
    await flush();
    expect(fetch).toHaveBeenCalledTimes(1);
    act(() => result.current[1]?.refresh());
    expect(fetch).toHaveBeenCalledTimes(2);
    await act(async () => {
      pending[0]?.resolve("old");
      pending[1]?.resolve("new");
    });
    expect(result.current.map((resource) => resource.data)).toEqual(["old", "new"]);
  });

  it("shows a persisted value at once, loading, and replaces it when the fetch returns", async () => {
    localStorage.setItem("tolvo.cache:map:1", '"stored"');
    const { fetch, pending } = controlledFetch<string>();
    const { result } = renderHook(() => useCachedResource("map:1", fetch, undefined, true));
    expect(result.current).toMatchObject({ data: "stored", loading: true, error: null });
    await act(async () => pending[0]?.resolve("fresh"));
    expect(result.current).toMatchObject({ data: "fresh", loading: false });
    expect(localStorage.getItem("tolvo.cache:map:1")).toBe('"fresh"');
  });

  it("never shows one server's data under another's key", async () => {
    const { fetch, pending } = controlledFetch<string>();
    const { result, rerender } = renderHook(({ key }) => useCachedResource(key, fetch), { initialProps: { key: "snapshot:1" } });
    await act(async () => pending[0]?.resolve("server 1"));
    rerender({ key: "snapshot:2" });
    expect(result.current).toMatchObject({ data: null, loading: true });
    await act(async () => pending[1]?.resolve("server 2"));
    expect(result.current.data).toBe("server 2");
  });

  it("caches but does not show a result that arrives after the key went away", async () => {
    const { fetch, pending } = controlledFetch<string>();
    const { result, rerender } = renderHook(({ key }: { key: string | null }) => useCachedResource(key, fetch), {
      initialProps: { key: "snapshot:3" as string | null },
    });
    rerender({ key: null });
    await act(async () => pending[0]?.resolve("late"));
    expect(result.current).toMatchObject({ data: null, loading: false });
    expect(readCached("snapshot:3")).toBe("late");
  });

  it("drops a result fetched before a sign-out", async () => {
    const { fetch, pending } = controlledFetch<string>();
    renderHook(() => useCachedResource("servers:1", fetch, undefined, true));
    clearCache();
    await act(async () => pending[0]?.resolve("old session"));
    expect(readCached("servers:1", true)).toBeUndefined();
  });

  it("keeps the data through a failing poll and shows the failure's text", async () => {
    vi.useFakeTimers();
    const replies: (() => Promise<string>)[] = [
      async () => "first",
      async () => Promise.reject(new ApiError(424, errorRecord("ERLC_KEY_MISSING", "Add your key."))),
      async () => Promise.reject(networkError()),
      async () => Promise.reject(new TypeError("odd")),
    ];
    const fetch = vi.fn(() => (replies.shift() ?? (async () => "later"))());
    const { result } = renderHook(() => useCachedResource("shift-active:1", fetch, 5000));
    await flush();
    expect(result.current.data).toBe("first");
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(result.current).toMatchObject({ data: "first", error: "Add your key.", loading: false });
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(result.current.error).toBe("Tolvo could not be reached");
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(result.current.error).toBe("Tolvo could not be reached. Check your connection.");
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(result.current).toMatchObject({ data: "later", error: null });
  });

  it("keeps the data object, and redraws no consumer, when a poll brings the same content; takes a change", async () => {
    vi.useFakeTimers();
    type Reply = { players: string[]; queue: number[] };
    const replies: Reply[] = [{ players: ["Ana"], queue: [1] }, { players: ["Ana"], queue: [1] }, { players: ["Ana"], queue: [1, 2] }];
    const fetch = vi.fn(async () => structuredClone(replies.shift() ?? { players: ["Ana"], queue: [1, 2] }));
    const shown: (Reply | null)[] = [];
    const Consumer = memo(function Consumer({ data }: { data: Reply | null }) {
      shown.push(data);
      return null;
    });
    function Host() {
      return <Consumer data={useCachedResource("snapshot:5", fetch, 5000).data} />;
    }
    render(<Host />);
    await flush();
    const first = shown.at(-1);
    const draws = shown.length;
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(shown).toHaveLength(draws);

    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(shown).toHaveLength(draws + 1);
    expect(shown.at(-1)).toEqual({ players: ["Ana"], queue: [1, 2] });
    expect(shown.at(-1)?.players).toBe(first?.players);
  });

  it("polls only while the document is visible, and loads at once when it becomes visible", async () => {
    vi.useFakeTimers();
    let visibility: DocumentVisibilityState = "visible";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    const fetch = vi.fn(async () => "x");
    renderHook(() => useCachedResource("snapshot:9", fetch, 10_000));
    await flush();
    expect(fetch).toHaveBeenCalledTimes(1);
    visibility = "hidden";
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(fetch).toHaveBeenCalledTimes(1);
    visibility = "visible";
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await flush();
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { syntheticApiError } from "../../api/apiError";
import type { LiveEvent } from "../../api/eventFrames";
import { openLiveConnection, type LiveStreamSource } from "./liveConnection";

interface OpenStream {
  server: string;
  onEvent: (event: LiveEvent) => void;
  onError: (error: ReturnType<typeof syntheticApiError>) => void;
  closed: boolean;
}

function fakeSource() {
  const streams: OpenStream[] = [];
  const resumed: string[] = [];
  const source: LiveStreamSource = {
    stream(server, onEvent, onError) {
      const stream: OpenStream = { server, onEvent, onError, closed: false };
      streams.push(stream);
      return { close: () => (stream.closed = true) };
    },
    resume: (server) => resumed.push(server),
  };
  const latest = () => streams[streams.length - 1] as OpenStream;
  const fail = () => latest().onError(syntheticApiError(0, "Stream Closed", "closed", "STREAM_CLOSED"));
  return { source, streams, resumed, latest, fail };
}

// Fails the open stream, then reports how long it took until the next one opened.
function waitAfterFailure(fake: ReturnType<typeof fakeSource>): number {
  const before = fake.streams.length;
  fake.fail();
  let waited = 0;
  while (fake.streams.length === before) {
    vi.advanceTimersByTime(1_000);
    waited += 1_000;
  }
  return waited;
}

describe("a live connection", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("connects at once and waits 15, 30, 60, 120, 240 and then 300 s after failures", () => {
    const fake = fakeSource();
    openLiveConnection("A", fake.source, { onDelivered: vi.fn(), onEvent: vi.fn() });
    expect(fake.streams).toHaveLength(1);
    const waits = Array.from({ length: 7 }, () => waitAfterFailure(fake));
    expect(waits).toEqual([15_000, 30_000, 60_000, 120_000, 240_000, 300_000, 300_000]);
  });

  it("goes back to 15 s after a heartbeat, which also resumes the server and counts as delivery", () => {
    const fake = fakeSource();
    const hooks = { onDelivered: vi.fn(), onEvent: vi.fn() };
    openLiveConnection("A", fake.source, hooks);
    waitAfterFailure(fake);
    waitAfterFailure(fake);
    fake.latest().onEvent({ event: "heartbeat", data: {} });
    expect(hooks.onDelivered).toHaveBeenCalledWith("A");
    expect(fake.resumed).toEqual(["A"]);
    expect(waitAfterFailure(fake)).toBe(15_000);
  });

  it("passes error events on without counting them as delivery or resetting the wait", () => {
    const fake = fakeSource();
    const hooks = { onDelivered: vi.fn(), onEvent: vi.fn() };
    openLiveConnection("A", fake.source, hooks);
    waitAfterFailure(fake);
    fake.latest().onEvent({ event: "error", data: { code: "ERLC" } });
    expect(hooks.onEvent).toHaveBeenCalledWith({ event: "error", data: { code: "ERLC" } });
    expect(hooks.onDelivered).not.toHaveBeenCalled();
    expect(fake.resumed).toEqual([]);
    expect(waitAfterFailure(fake)).toBe(30_000);
  });

  it("closes the stream and cancels a pending retry when disposed", () => {
    const fake = fakeSource();
    const dispose = openLiveConnection("A", fake.source, { onDelivered: vi.fn(), onEvent: vi.fn() });
    fake.fail();
    dispose();
    vi.advanceTimersByTime(600_000);
    expect(fake.streams).toHaveLength(1);
    expect(fake.streams[0]?.closed).toBe(true);
    fake.streams[0]?.onError(syntheticApiError(0, "x", "x", "x"));
    vi.advanceTimersByTime(600_000);
    expect(fake.streams).toHaveLength(1);
  });
});

// An HTTP bridge for transport tests: records every request and answers with the test's replies.
import type { HttpFetch, HttpInit } from "../src/api/httpBridge";

export interface SentRequest {
  url: string;
  init: HttpInit;
}

export function fakeHttp(reply: (url: string, init: HttpInit) => Response | Promise<Response>) {
  const sent: SentRequest[] = [];
  const http: HttpFetch = async (url, init) => {
    sent.push({ url, init });
    return reply(url, init);
  };
  return { http, sent };
}

export const jsonReply = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });

export const envelope = (data: unknown, page?: unknown) => jsonReply(200, { data, ...(page ? { page } : {}), timestamp: "2026-01-01T00:00:00Z" });

export const errorRecord = (code: string, detail: string) => ({
  error: "Failure",
  detail,
  code,
  issues: null,
  requestId: "r1",
  timestamp: "2026-01-01T00:00:00Z",
});

// A reply that never comes, except as a rejection once the request's signal fires.
export const neverUntilAborted = (init: HttpInit) =>
  new Promise<Response>((_, reject) => {
    init.signal.addEventListener("abort", () => reject(new DOMException("This operation was aborted", "AbortError")));
  });

// A streamed body whose chunks the test pushes, and which tells whether its reader let go of it.
export function pushedBody() {
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  let cancelled = false;
  const stream = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c), cancel: () => void (cancelled = true) });
  const encoder = new TextEncoder();
  return {
    response: new Response(stream, { status: 200, headers: { "content-type": "text/event-stream" } }),
    cancelled: () => cancelled,
    // What arrives after the reader let go is dropped, as on a cancelled connection.
    push: (text: string) => {
      if (!cancelled) controller.enqueue(encoder.encode(text));
    },
    end: () => controller.close(),
    fail: (error: unknown) => controller.error(error),
  };
}

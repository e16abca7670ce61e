// Reads an event stream from the fake as it arrives, for tests that wait for frames and for its end.
import { request } from "node:https";

export interface StreamReader {
  status: number;
  contentType: string;
  /** Everything received so far. */
  text(): string;
  /** Resolves once the received text contains `needle` (or rejects after `timeoutMs`). */
  waitFor(needle: string, timeoutMs?: number): Promise<void>;
  /** Resolves with "end" for an orderly end of the body, "error" for a broken connection. */
  ended: Promise<"end" | "error">;
  close(): void;
}

export function openStream(options: { port: number; caPem: string; host: string; path: string; session?: string }): Promise<StreamReader> {
  return new Promise((resolve, reject) => {
    const req = request({
      host: "127.0.0.1",
      port: options.port,
      servername: options.host,
      ca: options.caPem,
      path: options.path,
      headers: { host: options.host, accept: "text/event-stream", ...(options.session ? { "x-session": options.session } : {}) },
    });
    req.on("error", reject);
    req.on("response", (res) => {
      let received = "";
      const waiters: { needle: string; resolve: () => void }[] = [];
      const ended = new Promise<"end" | "error">((settle) => {
        res.on("end", () => settle("end"));
        res.on("error", () => settle("error"));
        res.on("aborted", () => settle("error"));
        req.on("error", () => settle("error"));
      });
      res.setEncoding("utf8");
      res.on("data", (chunk: string) => {
        received += chunk;
        for (const waiter of [...waiters]) {
          if (received.includes(waiter.needle)) {
            waiters.splice(waiters.indexOf(waiter), 1);
            waiter.resolve();
          }
        }
      });
      resolve({
        status: res.statusCode ?? 0,
        contentType: String(res.headers["content-type"] ?? ""),
        text: () => received,
        waitFor: (needle, timeoutMs = 5_000) =>
          received.includes(needle)
            ? Promise.resolve()
            : new Promise<void>((done, fail) => {
                const timer = setTimeout(() => fail(new Error(`no "${needle}" in the stream; got: ${JSON.stringify(received)}`)), timeoutMs);
                waiters.push({ needle, resolve: () => (clearTimeout(timer), done()) });
              }),
        ended,
        close: () => req.destroy(),
      });
    });
    req.end();
  });
}

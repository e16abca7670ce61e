// A reply body sent slowly, a slice every tick from the first on, and optionally without a Content-Length (chunked), the way
// a slow download server sends a package whose size it does not announce.
import type { ServerResponse } from "node:http";

export interface TrickleOptions {
  /** Bytes sent per second; absent sends the body at once. */
  bytesPerSecond?: number;
  /** Leaves the Content-Length out, so the body goes chunked. */
  withoutLength?: boolean;
  /** The body is the base64 form of the bytes to send; text (sent as UTF-8) when absent. */
  encoding?: "base64";
}

const TICK_MS = 100;

/** Resolves once the body is sent or the client has gone; `timers` holds the pending tick so a shutdown can stop it. */
export function sendTrickled(
  res: ServerResponse,
  status: number,
  body: string,
  contentType: string,
  options: TrickleOptions,
  timers: Set<NodeJS.Timeout>,
): Promise<void> {
  const bytes = Buffer.from(body, options.encoding ?? "utf8");
  res.writeHead(status, { "content-type": contentType, ...(options.withoutLength ? {} : { "content-length": bytes.length }) });
  const slice = options.bytesPerSecond === undefined ? bytes.length : Math.max(1, Math.round((options.bytesPerSecond * TICK_MS) / 1000));
  return new Promise((resolve) => {
    let sent = 0;
    const next = () => {
      if (res.destroyed) return resolve();
      const end = Math.min(bytes.length, sent + slice);
      if (end > sent) res.write(bytes.subarray(sent, end));
      sent = end;
      if (sent >= bytes.length) {
        res.end();
        return resolve();
      }
      wait();
    };
    const wait = () => {
      const timer = setTimeout(() => {
        timers.delete(timer);
        next();
      }, TICK_MS);
      timers.add(timer);
    };
    // A throttled body starts after one tick, as a slow server's first bytes come after its headers.
    if (options.bytesPerSecond === undefined) next();
    else wait();
  });
}

// One server's live stream, kept open: reconnects after each end with a wait that doubles from 15 s to 5 min.
import type { ApiError } from "../../api/apiError";
import type { LiveEvent } from "../../api/eventFrames";
import type { StreamHandle } from "../../api/transport";

export const RECONNECT_BASE_MS = 15_000;
export const RECONNECT_MAX_MS = 300_000;

export interface LiveStreamSource {
  stream(server: string, onEvent: (event: LiveEvent) => void, onError: (error: ApiError) => void): StreamHandle;
  resume(server: string): void;
}

export interface LiveConnectionHooks {
  /** An event other than "error" arrived: the server is alive. */
  onDelivered(server: string): void;
  onEvent(event: LiveEvent): void;
}

export function openLiveConnection(server: string, source: LiveStreamSource, hooks: LiveConnectionHooks): () => void {
  let delay = RECONNECT_BASE_MS;
  let disposed = false;
  let handle: StreamHandle | null = null;
  let retry: ReturnType<typeof setTimeout> | null = null;

  const connect = () => {
    retry = null;
    handle = source.stream(
      server,
      (event) => {
        if (disposed) return;
        if (event.event !== "error") {
          delay = RECONNECT_BASE_MS;
          hooks.onDelivered(server);
          source.resume(server);
        }
        hooks.onEvent(event);
      },
      () => {
        if (disposed) return;
        retry = setTimeout(connect, delay);
        delay = Math.min(delay * 2, RECONNECT_MAX_MS);
      },
    );
  };
  connect();

  return () => {
    disposed = true;
    if (retry !== null) clearTimeout(retry);
    handle?.close();
  };
}

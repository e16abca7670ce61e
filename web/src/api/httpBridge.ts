// The shell's HTTP bridge for pages: a fetch-like call that the back end performs natively, reached
// through the HTTP plugin's commands. Outside the shell (a plain browser) the page's own fetch stands in.
import { invoke, isInShell } from "@shell";

export interface HttpInit {
  method: string;
  headers: Record<string, string>;
  body?: string;
  /** Milliseconds to wait for the connection. */
  connectTimeout: number;
  signal: AbortSignal;
}

export type HttpFetch = (url: string, init: HttpInit) => Promise<Response>;

/** Reply of "fetch_send": the head of the response and the resource id of its body. */
export interface BridgeResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

/** Reply of "fetch_read_body": the next bytes of the body, base64 encoded, and whether it has ended. */
export interface BridgeBodyChunk {
  data: string;
  done: boolean;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

const abortError = () => new DOMException("The request was aborted", "AbortError");

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Rejects as soon as the signal fires, whatever the pending command does.
function untilAborted<T>(signal: AbortSignal, pending: Promise<T>, onAbort: () => void): Promise<T> {
  if (signal.aborted) {
    onAbort();
    return Promise.reject(abortError());
  }
  return new Promise<T>((resolve, reject) => {
    const abort = () => {
      onAbort();
      reject(abortError());
    };
    signal.addEventListener("abort", abort, { once: true });
    pending.then(resolve, reject).finally(() => signal.removeEventListener("abort", abort));
  });
}

export const shellFetch: HttpFetch = async (url, init) => {
  const rid = await invoke<number>("plugin:http|fetch", {
    clientConfig: {
      method: init.method,
      url,
      headers: Object.entries(init.headers),
      data: init.body ?? null,
      connectTimeout: init.connectTimeout,
    },
  });
  const cancelRequest = () => void invoke("plugin:http|fetch_cancel", { rid }).catch(() => undefined);
  const head = await untilAborted(init.signal, invoke<BridgeResponseHead>("plugin:http|fetch_send", { rid }), cancelRequest);
  const cancelBody = () => void invoke("plugin:http|fetch_cancel_body", { rid: head.rid }).catch(() => undefined);
  const signal = init.signal;
  const body = NULL_BODY_STATUSES.has(head.status)
    ? null
    : new ReadableStream<Uint8Array>({
        async pull(controller) {
          const chunk = await untilAborted(
            signal,
            invoke<BridgeBodyChunk>("plugin:http|fetch_read_body", { rid: head.rid }),
            cancelBody,
          );
          if (chunk.data) controller.enqueue(fromBase64(chunk.data));
          if (chunk.done) controller.close();
        },
        cancel: cancelBody,
      });
  return new Response(body, { status: head.status, statusText: head.statusText, headers: head.headers });
};

const pageFetch: HttpFetch = (url, init) =>
  fetch(url, { method: init.method, headers: init.headers, body: init.body, signal: init.signal, redirect: "error" });

export const defaultHttpFetch: HttpFetch = (url, init) => (isInShell() ? shellFetch : pageFetch)(url, init);

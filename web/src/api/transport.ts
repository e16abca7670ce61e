// The one place where the pages talk HTTP to the service: headers, time-outs, shared GETs, errors and
// the live event stream.
import {
  ApiError,
  isErrorBody,
  networkError,
  streamClosed,
  unexpectedResponse,
} from "./apiError";
import { anything, bool, optional, orNull, shape, text, type Check, type Checked } from "../shared/checks";
import { EventFrameDecoder, type LiveEvent } from "./eventFrames";
import { forgetApiFailure, reportApiFailure } from "./failureLog";
import { defaultHttpFetch, type HttpFetch } from "./httpBridge";

export type QueryValue = string | number | boolean | null | undefined;

export interface RequestDescription {
  method: "GET" | "POST" | "DELETE";
  path: string;
  query?: Record<string, QueryValue>;
  body?: unknown;
  idempotencyKey?: string;
}

const isPage = shape({ hasMore: bool, cursor: orNull(text) });
export type Page = Checked<typeof isPage>;

// The success reply around every record; its data is checked by each request's own check.
const isEnvelope = shape({ data: anything, page: optional(isPage), timestamp: optional(text) });
export type Envelope<T = unknown> = Omit<Checked<typeof isEnvelope>, "data"> & { data: T };

export interface StreamHandle {
  close(): void;
}

export const CONNECT_TIMEOUT_MS = 10_000;
export const REQUEST_TIMEOUT_MS = 20_000;

export function queryText(query: Record<string, QueryValue> | undefined): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query ?? {})) {
    if (value !== undefined) params.append(name, String(value));
  }
  const text = params.toString();
  return text === "" ? "" : `?${text}`;
}

async function errorFromReply(response: Response): Promise<ApiError> {
  let body: unknown = null;
  try {
    body = JSON.parse(await response.text());
  } catch {
    // an unreadable body counts as none
  }
  return isErrorBody(body) ? new ApiError(response.status, body) : unexpectedResponse(response.status, response.statusText);
}

export class ApiTransport {
  private readonly inFlight = new Map<string, Promise<Envelope>>();

  constructor(
    readonly baseUrl: string,
    private readonly session: () => string | null,
    private readonly http: HttpFetch = defaultHttpFetch,
  ) {}

  // `accepts` checks the reply's data: a reply it refuses is a failure of the request, so a record that keeps
  // failing its check is logged once, like any repeating failure, and only an accepted reply clears that.
  request<T>(description: RequestDescription, accepts: Check<T>): Promise<Envelope<T>> {
    const url = this.baseUrl + description.path + queryText(description.query);
    const token = this.token();
    const admit = (envelope: Envelope) => this.admit(description, envelope, accepts);
    if (description.method !== "GET") return this.send(description, url, token).then(admit);
    // Shared only between callers of the same session, so no one receives another sign-in's reply.
    const key = `${token ?? ""} ${url}`;
    let pending = this.inFlight.get(key);
    if (!pending) {
      pending = this.send(description, url, token).finally(() => this.inFlight.delete(key));
      this.inFlight.set(key, pending);
    }
    return pending.then(admit);
  }

  stream(path: string, onEvent: (event: LiveEvent) => void, onError: (error: ApiError) => void): StreamHandle {
    const controller = new AbortController();
    let reader: ReadableStreamDefaultReader<Uint8Array> | null = null;
    let over = false;
    // Every end lets go of the request, so the page's limited request slots are never held by a dead stream.
    const release = () => {
      controller.abort();
      reader?.cancel().catch(() => undefined);
    };
    const finish = (error: ApiError) => {
      if (over) return;
      over = true;
      release();
      onError(error);
    };
    void (async () => {
      try {
        const response = await this.http(this.baseUrl + path, {
          method: "GET",
          headers: this.headers(this.token(), "text/event-stream", false),
          connectTimeout: CONNECT_TIMEOUT_MS,
          signal: controller.signal,
        });
        if (!response.ok || !response.body) {
          const error = await errorFromReply(response);
          if (!over) finish(reportApiFailure("STREAM", path, error));
          return;
        }
        forgetApiFailure("STREAM", path);
        const decoder = new TextDecoder();
        const frames = new EventFrameDecoder();
        reader = response.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (over) return;
          if (done) break;
          for (const frame of frames.push(decoder.decode(value, { stream: true }))) {
            if (over) return;
            onEvent(frame);
          }
        }
        finish(streamClosed());
      } catch (cause) {
        if (!over) finish(reportApiFailure("STREAM", path, networkError(), cause));
      }
    })();
    return {
      close: () => {
        over = true;
        release();
      },
    };
  }

  private token(): string | null {
    const token = this.session();
    return token ? token : null;
  }

  private headers(token: string | null, accept: string, hasBody: boolean, idempotencyKey?: string): Record<string, string> {
    const headers: Record<string, string> = { accept };
    if (token) headers["x-session"] = token;
    if (hasBody) headers["content-type"] = "application/json";
    if (idempotencyKey) headers["idempotency-key"] = idempotencyKey;
    return headers;
  }

  private admit<T>(description: RequestDescription, envelope: Envelope, accepts: Check<T>): Envelope<T> {
    const { method, path } = description;
    const admitted = (reply: Envelope): reply is Envelope<T> => accepts(reply.data);
    if (!admitted(envelope)) throw reportApiFailure(method, path, unexpectedResponse(200, "OK"));
    forgetApiFailure(method, path);
    return envelope;
  }

  private async send(description: RequestDescription, url: string, token: string | null): Promise<Envelope> {
    const { method, path } = description;
    const hasBody = description.body !== undefined;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), REQUEST_TIMEOUT_MS);
    let response: Response;
    let text: string;
    try {
      response = await this.http(url, {
        method,
        headers: this.headers(token, "application/json", hasBody, description.idempotencyKey),
        body: hasBody ? JSON.stringify(description.body) : undefined,
        connectTimeout: CONNECT_TIMEOUT_MS,
        signal: controller.signal,
      });
      if (!response.ok) throw reportApiFailure(method, path, await errorFromReply(response));
      text = await response.text();
    } catch (cause) {
      if (cause instanceof ApiError) throw cause;
      throw reportApiFailure(method, path, networkError(), cause);
    } finally {
      clearTimeout(timer);
    }
    if (response.status === 204) return { data: undefined, timestamp: new Date().toISOString() };
    const reply: unknown = JSON.parse(text);
    if (!isEnvelope(reply)) throw reportApiFailure(method, path, unexpectedResponse(response.status, response.statusText));
    return reply;
  }
}

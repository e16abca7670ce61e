// What an endpoint sees of its request and what it answers; the dispatcher turns answers into bytes.
import type { IncomingMessage, ServerResponse } from "node:http";
import type { PathParams } from "./pattern.ts";
import { ServiceError, type Page } from "./reply.ts";

export interface RequestContext {
  req: IncomingMessage;
  res: ServerResponse;
  method: string;
  path: string;
  query: URLSearchParams;
  params: PathParams;
  /** The body as UTF-8 text, null when empty. */
  body: string | null;
  requestId: string;
  /** Set when a failure rule asked an event stream to end early. */
  streamDrop: { afterEvents: number; abrupt: boolean } | null;
}

export type Reply =
  /** The service's success envelope. */
  | { kind: "envelope"; status?: number; data: unknown; page?: Page }
  /** 204 with no body. */
  | { kind: "noContent" }
  /** A JSON body as it is (the Roblox APIs and the control API have no envelope). */
  | { kind: "json"; status?: number; body: unknown }
  | { kind: "bytes"; status?: number; body: Buffer | string; contentType: string; headers?: Record<string, string> }
  | { kind: "redirect"; location: string }
  /** The endpoint wrote the response itself (event streams). */
  | { kind: "taken" };

export interface Route {
  method: string;
  pattern: string;
  /** Creating POSTs whose replies are replayed for a repeated "idempotency-key". */
  idempotent?: boolean;
  handle(ctx: RequestContext): Reply | Promise<Reply>;
}

/** Parses the request body as JSON; the service answers 400 when it is missing or broken. */
export function jsonBody(ctx: RequestContext): unknown {
  if (ctx.body === null) throw new ServiceError(400, "INVALID_BODY", "The request needs a JSON body.");
  try {
    return JSON.parse(ctx.body);
  } catch {
    throw new ServiceError(400, "INVALID_JSON", "The request body is not valid JSON.");
  }
}

export function objectBody(ctx: RequestContext): Record<string, unknown> {
  const body = jsonBody(ctx);
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    throw new ServiceError(400, "INVALID_BODY", "The request body must be a JSON object.");
  }
  return body as Record<string, unknown>;
}

export const ok = (data: unknown, status = 200): Reply => ({ kind: "envelope", status, data });
export const noContent = (): Reply => ({ kind: "noContent" });

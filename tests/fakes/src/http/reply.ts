// The service's reply shapes: the success envelope and the error record, and the plain writers under them.
import type { ServerResponse } from "node:http";

export interface Page {
  hasMore: boolean;
  cursor: string | null;
}

export interface ErrorBody {
  error: string;
  detail: string;
  code: string;
  issues: unknown[] | null;
  requestId: string | null;
  timestamp: string;
}

/** A thrown reply: endpoints throw it to answer with the service's error record. */
export class ServiceError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    readonly detail: string,
    readonly issues: unknown[] | null = null,
    readonly title: string = statusTitle(status),
  ) {
    super(detail);
  }
}

const TITLES: Record<number, string> = {
  400: "Bad Request",
  401: "Unauthorized",
  403: "Forbidden",
  404: "Not Found",
  405: "Method Not Allowed",
  409: "Conflict",
  422: "Unprocessable Entity",
  424: "Failed Dependency",
  429: "Too Many Requests",
  500: "Internal Server Error",
  502: "Bad Gateway",
  503: "Service Unavailable",
};

export function statusTitle(status: number): string {
  return TITLES[status] ?? `Status ${status}`;
}

export function sendJson(res: ServerResponse, status: number, value: unknown, headers: Record<string, string> = {}): void {
  sendText(res, status, JSON.stringify(value), "application/json; charset=utf-8", headers);
}

export function sendText(
  res: ServerResponse,
  status: number,
  body: string | Buffer,
  contentType: string,
  headers: Record<string, string> = {},
): void {
  res.writeHead(status, { "content-type": contentType, "content-length": Buffer.byteLength(body), ...headers });
  res.end(body);
}

export function envelope(data: unknown, timestamp: string, page?: Page): Record<string, unknown> {
  return page ? { data, page, timestamp } : { data, timestamp };
}

export function errorBody(error: ServiceError, requestId: string, timestamp: string): ErrorBody {
  return { error: error.title, detail: error.detail, code: error.code, issues: error.issues, requestId, timestamp };
}

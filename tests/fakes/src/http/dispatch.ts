// Turns a route table's answers and errors into HTTP replies, in the error style of the host that serves it.
import type { ServerResponse } from "node:http";
import { matchPath } from "./pattern.ts";
import { envelope, errorBody, sendJson, sendText, ServiceError } from "./reply.ts";
import type { Reply, RequestContext, Route } from "./route.ts";

/** How a host writes its errors: the service's error record, Roblox's error list, or plain text. */
export type ErrorStyle = "service" | "roblox" | "plain";

export interface HostRoutes {
  routes: Route[];
  errorStyle: ErrorStyle;
}

export function findRoute(routes: Route[], method: string, path: string): { route: Route; params: Record<string, string> } {
  let pathKnown = false;
  for (const route of routes) {
    const params = matchPath(route.pattern, path);
    if (!params) continue;
    if (route.method === method) return { route, params };
    pathKnown = true;
  }
  if (pathKnown) throw new ServiceError(405, "METHOD_NOT_ALLOWED", `${method} is not allowed on ${path}.`);
  throw new ServiceError(404, "NOT_FOUND", `There is nothing at ${path}.`);
}

export function writeError(res: ServerResponse, style: ErrorStyle, error: ServiceError, requestId: string, timestamp: string): void {
  if (style === "roblox") {
    sendJson(res, error.status, { errors: [{ code: Number(error.code) || 0, message: error.detail }] });
  } else if (style === "plain") {
    sendText(res, error.status, `${error.detail}\n`, "text/plain; charset=utf-8");
  } else {
    sendJson(res, error.status, errorBody(error, requestId, timestamp), { "x-request-id": requestId });
  }
}

export function writeReply(res: ServerResponse, reply: Reply, timestamp: string, headers: Record<string, string> = {}): void {
  switch (reply.kind) {
    case "envelope":
      return sendJson(res, reply.status ?? 200, envelope(reply.data, timestamp, reply.page), headers);
    case "noContent":
      res.writeHead(204, headers);
      res.end();
      return;
    case "json":
      return sendJson(res, reply.status ?? 200, reply.body, headers);
    case "bytes":
      return sendText(res, reply.status ?? 200, reply.body, reply.contentType, { ...headers, ...reply.headers });
    case "redirect":
      return sendText(res, 302, `Redirecting to ${reply.location}\n`, "text/plain; charset=utf-8", { ...headers, location: reply.location });
    case "taken":
      return;
  }
}

/** Runs the endpoint; a thrown ServiceError becomes its error reply, anything else a 500. */
export async function runRoute(route: Route, ctx: RequestContext): Promise<Reply | ServiceError> {
  try {
    return await route.handle(ctx);
  } catch (error) {
    if (error instanceof ServiceError) return error;
    return new ServiceError(500, "INTERNAL_ERROR", `The fake failed: ${(error as Error).message}`);
  }
}

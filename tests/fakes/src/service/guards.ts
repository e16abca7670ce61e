// Who may call what: the session behind "x-session", the server and the caller's tier on it, and the
// shared checks of inputs.
import { ServiceError } from "../http/reply.ts";
import type { RequestContext } from "../http/route.ts";
import type { FakeServer, FakeUser, Tier } from "../state.ts";
import type { World } from "../world.ts";

export function requireUser(world: World, ctx: RequestContext): FakeUser {
  const header = ctx.req.headers["x-session"];
  const token = typeof header === "string" ? header : "";
  const session = world.state.sessions.find((candidate) => candidate.token === token);
  if (!token || !session || session.expiresAt <= world.nowSeconds()) {
    throw new ServiceError(401, "UNAUTHORIZED", "Your session has expired. Sign in again.");
  }
  const user = world.state.users.find((candidate) => candidate.id === session.userId);
  if (!user) throw new ServiceError(401, "UNAUTHORIZED", "Your session has expired. Sign in again.");
  return user;
}

export interface ServerAccess {
  user: FakeUser;
  server: FakeServer;
  tier: Tier;
}

export function requireServer(world: World, ctx: RequestContext): ServerAccess {
  const user = requireUser(world, ctx);
  const server = world.state.servers.find((candidate) => candidate.id === ctx.params.serverId);
  if (!server) throw new ServiceError(404, "SERVER_NOT_FOUND", "That server isn't set up with Tolvo.");
  const tier = server.staff[user.id];
  if (!tier) throw new ServiceError(403, "FORBIDDEN", "You don't have access to that server.");
  return { user, server, tier };
}

export interface Issue {
  path: (string | number)[];
  message: string;
}

export function invalidFields(issues: Issue[]): ServiceError {
  return new ServiceError(400, "VALIDATION_ERROR", "Some fields are not valid.", issues);
}

export const DIGITS = /^[0-9]{1,20}$/;

export function requireDigits(value: string | null | undefined, name: string): string {
  if (!value || !DIGITS.test(value)) throw invalidFields([{ path: [name], message: "Expected a numeric id" }]);
  return value;
}

/** A text field of a JSON body: required and non-empty after trimming, or optional. */
export function textField(body: Record<string, unknown>, name: string, issues: Issue[], required: boolean): string | undefined {
  const value = body[name];
  if (value === undefined || value === null) {
    if (required) issues.push({ path: [name], message: "Required" });
    return undefined;
  }
  if (typeof value !== "string" || (required && value.trim() === "")) {
    issues.push({ path: [name], message: required ? "Expected non-empty text" : "Expected text" });
    return undefined;
  }
  return value;
}

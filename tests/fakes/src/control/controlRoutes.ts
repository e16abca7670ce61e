// The control API under /__control/ on every host: no real client uses that path. Replies are plain JSON
// (no envelope); errors use the service's error record. Control requests are not recorded.
import type { FakeService } from "../fakeService.ts";
import type { FailureRuleInput } from "../failures.ts";
import { ServiceError } from "../http/reply.ts";
import { objectBody, type Reply, type RequestContext, type Route } from "../http/route.ts";
import type { StateInput } from "../state.ts";

export const CONTROL_PREFIX = "/__control/";

const json = (body: unknown, status = 200): Reply => ({ kind: "json", status, body });

function optionalBody(ctx: RequestContext): Record<string, unknown> {
  return ctx.body === null ? {} : objectBody(ctx);
}

function optionalText(body: Record<string, unknown>, name: string): string | null {
  const value = body[name];
  if (value === undefined || value === null) return null;
  if (typeof value !== "string") throw new ServiceError(400, "INVALID_BODY", `"${name}" must be text.`);
  return value;
}

export function controlRoutes(fake: FakeService): Route[] {
  const route = (method: string, path: string, handle: Route["handle"]): Route => ({
    method,
    pattern: `${CONTROL_PREFIX}${path}`,
    handle,
  });
  return [
    route("GET", "health", () => json({ ok: true, hosts: fake.hosts })),
    route("POST", "reset", () => {
      fake.reset();
      return json({ ok: true });
    }),
    route("GET", "state", () => json(fake.getState())),
    route("PUT", "state", (ctx) => json(fake.setState(objectBody(ctx) as StateInput))),
    route("PATCH", "state", (ctx) => json(fake.patchState(objectBody(ctx) as StateInput))),
    route("POST", "sessions", (ctx) => {
      const body = objectBody(ctx);
      const userId = optionalText(body, "userId");
      if (!userId) throw new ServiceError(400, "INVALID_BODY", '"userId" is required.');
      const expiresAt = body.expiresAt;
      if (expiresAt !== undefined && typeof expiresAt !== "number") {
        throw new ServiceError(400, "INVALID_BODY", '"expiresAt" must be Unix seconds.');
      }
      return json(fake.createSession(userId, { token: optionalText(body, "token") ?? undefined, expiresAt }), 201);
    }),
    route("GET", "failures", () => json(fake.failureRules())),
    route("POST", "failures", (ctx) => json(fake.addFailure(objectBody(ctx) as unknown as FailureRuleInput), 201)),
    route("DELETE", "failures", () => {
      fake.clearFailures();
      return json({ ok: true });
    }),
    route("DELETE", "failures/:id", (ctx) => {
      if (!fake.removeFailure(ctx.params.id!)) throw new ServiceError(404, "NOT_FOUND", `There is no failure rule ${ctx.params.id}.`);
      return json({ ok: true });
    }),
    route("GET", "requests", (ctx) =>
      json(
        fake.requests({
          host: ctx.query.get("host") ?? undefined,
          method: ctx.query.get("method") ?? undefined,
          path: ctx.query.get("path") ?? undefined,
        }),
      ),
    ),
    route("DELETE", "requests", () => {
      fake.clearRequests();
      return json({ ok: true });
    }),
    route("POST", "servers/:serverId/events", (ctx) => {
      const body = objectBody(ctx);
      const raw = optionalText(body, "raw");
      if (raw !== null) return json({ delivered: fake.pushRawEvent(ctx.params.serverId!, raw) });
      const event = optionalText(body, "event");
      if (!event) throw new ServiceError(400, "INVALID_BODY", 'Give "event" (and "data"), or "raw" text.');
      return json({ delivered: fake.pushEvent(ctx.params.serverId!, event, body.data ?? {}) });
    }),
    route("POST", "servers/:serverId/streams/close", (ctx) =>
      json({ closed: fake.closeStreams(ctx.params.serverId!, optionalBody(ctx).abrupt === true) }),
    ),
    route("POST", "streams/close", (ctx) => json({ closed: fake.closeStreams(null, optionalBody(ctx).abrupt === true) })),
    route("GET", "streams", () => json(fake.openStreams())),
    route("POST", "sign-in/complete", (ctx) => {
      const body = optionalBody(ctx);
      return json(fake.completeSignIn(optionalText(body, "request"), optionalText(body, "userId")));
    }),
  ];
}

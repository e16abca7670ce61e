// The fake as one request handler: tells hosts apart by the Host header, records every request, applies the
// failure rules, replays idempotent POSTs, and offers the control operations tests use in process.
import type { IncomingMessage, ServerResponse } from "node:http";
import { controlRoutes, CONTROL_PREFIX } from "./control/controlRoutes.ts";
import { FailureRules, type FailureAction, type FailureRule, type FailureRuleInput } from "./failures.ts";
import { hostNameOf, resolveHostName, roleOfHost, type HostMap, type HostRole } from "./hosts.ts";
import { findRoute, runRoute, writeError, writeReply, type HostRoutes } from "./http/dispatch.ts";
import { matchPath } from "./http/pattern.ts";
import { sendText, ServiceError } from "./http/reply.ts";
import type { RequestContext, Route } from "./http/route.ts";
import { sendTrickled } from "./http/trickle.ts";
import { discordCdnRoutes, robloxCdnRoutes, webRoutes } from "./images/imageRoutes.ts";
import { queryRecord, RequestLog, type RecordedRequest, type RequestFilter } from "./requestLog.ts";
import { robloxThumbnailsRoutes, robloxUsersRoutes } from "./roblox/robloxRoutes.ts";
import { accountRoutes } from "./service/accountRoutes.ts";
import { erlcRoutes } from "./service/erlcRoutes.ts";
import { punishmentRoutes } from "./service/punishmentRoutes.ts";
import { serverDataRoutes } from "./service/serverDataRoutes.ts";
import { shiftRoutes } from "./service/shiftRoutes.ts";
import type { BrowserOutcome } from "./service/signIns.ts";
import type { FakeSession, FakeState, StateInput } from "./state.ts";
import { World } from "./world.ts";

const MAX_BODY_BYTES = 1024 * 1024;

export class FakeService {
  readonly world: World;
  private readonly failures: FailureRules;
  private readonly log = new RequestLog();
  private readonly hostRoutes: Record<HostRole, HostRoutes>;
  private readonly control: HostRoutes;
  private readonly stallTimers = new Set<NodeJS.Timeout>();
  private requestCounter = 0;

  constructor(readonly hosts: HostMap) {
    this.world = new World(hosts);
    this.failures = new FailureRules((roleOrHost) => resolveHostName(hosts, roleOrHost));
    const service: Route[] = [
      ...accountRoutes(this.world),
      ...erlcRoutes(this.world),
      ...punishmentRoutes(this.world),
      ...shiftRoutes(this.world),
      ...serverDataRoutes(this.world),
    ];
    const users = robloxUsersRoutes(this.world);
    const thumbnails = robloxThumbnailsRoutes(this.world);
    this.hostRoutes = {
      api: { routes: service, errorStyle: "service" },
      web: { routes: webRoutes(this.world), errorStyle: "plain" },
      robloxUsers: { routes: users, errorStyle: "roblox" },
      robloxMirrorUsers: { routes: users, errorStyle: "roblox" },
      robloxThumbnails: { routes: thumbnails, errorStyle: "roblox" },
      robloxMirrorThumbnails: { routes: thumbnails, errorStyle: "roblox" },
      discordCdn: { routes: discordCdnRoutes(), errorStyle: "plain" },
      robloxCdn: { routes: robloxCdnRoutes(), errorStyle: "plain" },
    };
    this.control = { routes: controlRoutes(this), errorStyle: "service" };
  }

  // ---- control operations (also reachable over HTTP under /__control/) ----

  /** Forgets everything: state, failure rules, the request log, sign-ins; ends open streams. */
  reset(): void {
    this.world.reset();
    this.failures.clear();
    this.log.clear();
  }

  getState(): FakeState {
    return this.world.state;
  }

  /** Replaces the whole state; members left out take their defaults. */
  setState(input: StateInput): FakeState {
    this.world.replaceState(input);
    return this.world.state;
  }

  /** Replaces only the top-level members given. */
  patchState(patch: StateInput): FakeState {
    this.world.replaceState({ ...this.world.state, ...patch });
    return this.world.state;
  }

  /** Adds a session for a user without the browser sign-in; a token is made when none is given. */
  createSession(userId: string, options: { token?: string; expiresAt?: number } = {}): FakeSession {
    if (!this.world.state.users.some((user) => user.id === userId)) {
      throw new ServiceError(400, "UNKNOWN_USER", `There is no user ${userId} in the fake's state.`);
    }
    const session: FakeSession = {
      token: options.token ?? this.world.randomToken(),
      userId,
      expiresAt: options.expiresAt ?? this.world.nowSeconds() + 30 * 24 * 3600,
    };
    this.world.state.sessions.push(session);
    return session;
  }

  addFailure(rule: FailureRuleInput): FailureRule {
    return this.failures.add(rule);
  }

  failureRules(): FailureRule[] {
    return this.failures.list();
  }

  removeFailure(id: string): boolean {
    return this.failures.remove(id);
  }

  clearFailures(): void {
    this.failures.clear();
  }

  /** Recorded requests, oldest first; the host filter takes a host name or a host role. */
  requests(filter: RequestFilter = {}): RecordedRequest[] {
    const host = filter.host ? resolveHostName(this.hosts, filter.host) : undefined;
    return this.log.list({ ...filter, host }, (pattern, path) => matchPath(pattern, path) !== null);
  }

  clearRequests(): void {
    this.log.clear();
  }

  pushEvent(serverId: string, event: string, data: unknown): number {
    return this.world.events.publish(serverId, event, data);
  }

  pushRawEvent(serverId: string, text: string): number {
    return this.world.events.publishRaw(serverId, text);
  }

  closeStreams(serverId: string | null, abrupt = false): number {
    return this.world.events.close(serverId, abrupt);
  }

  openStreams(): Record<string, number> {
    return this.world.events.counts();
  }

  /** Does what the browser does after a sign-in: gives the deep link back to the app. */
  completeSignIn(requestId: string | null = null, userId: string | null = null): BrowserOutcome {
    return this.world.signIns.completeInBrowser(requestId, userId);
  }

  /** Stops timers and streams; the listener's owner closes the sockets. */
  shutdown(): void {
    for (const timer of this.stallTimers) clearTimeout(timer);
    this.stallTimers.clear();
    this.world.events.closeAll(true);
  }

  // ---- request handling ----

  async handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? "/", "https://fake.invalid");
    const method = (req.method ?? "GET").toUpperCase();
    const requestId = `req-${++this.requestCounter}`;
    let body: string | null;
    try {
      body = await readBody(req);
    } catch (error) {
      return sendText(res, 413, `${(error as Error).message}\n`, "text/plain; charset=utf-8");
    }
    const ctx: RequestContext = {
      req, res, method, path: url.pathname, query: url.searchParams, params: {}, body, requestId, streamDrop: null,
    };

    allowCrossOrigin(req, res);
    if (isPreflight(req)) {
      // Browsers ask before a page's cross-origin request; that is not a request of the page, so it is
      // neither recorded nor counted by failure rules.
      res.writeHead(204);
      res.end();
      return;
    }

    if (url.pathname === CONTROL_PREFIX.slice(0, -1) || url.pathname.startsWith(CONTROL_PREFIX)) {
      return this.serve(this.control, ctx);
    }

    const role = roleOfHost(this.hosts, hostNameOf(req.headers.host));
    const host = role ? this.hosts[role] : hostNameOf(req.headers.host);
    const rule = this.failures.take(host, method, url.pathname);
    this.log.add({
      at: new Date().toISOString(),
      host,
      method,
      path: url.pathname,
      query: queryRecord(url.searchParams),
      rawQuery: url.search.slice(1),
      headers: headerRecord(req),
      body,
      ...jsonOf(body),
      injected: rule?.id ?? null,
    });

    if (!role) {
      return writeError(res, "plain", new ServiceError(421, "UNKNOWN_HOST", `The fake does not serve the host "${host}".`), requestId, this.world.nowIso());
    }
    const routes = this.hostRoutes[role];
    if (rule && (await this.applyFailure(rule.action, routes, ctx)) === "answered") return;
    return this.serve(routes, ctx);
  }

  private async serve(routes: HostRoutes, ctx: RequestContext): Promise<void> {
    const timestamp = () => this.world.nowIso();
    let found: ReturnType<typeof findRoute>;
    try {
      found = findRoute(routes.routes, ctx.method, ctx.path);
    } catch (error) {
      return writeError(ctx.res, routes.errorStyle, error as ServiceError, ctx.requestId, timestamp());
    }
    ctx.params = found.params;
    const replayKey = found.route.idempotent ? idempotencyKey(ctx) : null;
    const replay = replayKey ? this.world.idempotentReplies.get(replayKey) : undefined;
    if (replay) return writeReply(ctx.res, replay, timestamp(), { "idempotent-replayed": "true" });

    const result = await runRoute(found.route, ctx);
    if (result instanceof ServiceError) return writeError(ctx.res, routes.errorStyle, result, ctx.requestId, timestamp());
    if (replayKey) this.world.idempotentReplies.set(replayKey, result);
    writeReply(ctx.res, result, timestamp(), routes.errorStyle === "service" ? { "x-request-id": ctx.requestId } : {});
  }

  /** Answers in the endpoint's place, or prepares the request and lets the endpoint answer. */
  private async applyFailure(action: FailureAction, routes: HostRoutes, ctx: RequestContext): Promise<"answered" | "continue"> {
    const { res } = ctx;
    switch (action.kind) {
      case "error": {
        const error = new ServiceError(action.status, action.code, action.detail ?? `Injected failure ${action.code}.`, action.issues ?? null, action.error);
        writeError(res, routes.errorStyle, error, ctx.requestId, this.world.nowIso());
        return "answered";
      }
      case "raw":
        await sendTrickled(res, action.status, action.body, action.contentType ?? "text/html; charset=utf-8", action, this.stallTimers);
        return "answered";
      case "badJson":
        sendText(res, action.status ?? 200, '{"data": {"cut short', "application/json; charset=utf-8");
        return "answered";
      case "drop":
        ctx.req.socket.destroy();
        return "answered";
      case "stall":
        if (action.ms === undefined) return "answered"; // never answers; the client gives up or the fake closes
        await new Promise<void>((resolve) => {
          const timer = setTimeout(() => {
            this.stallTimers.delete(timer);
            resolve();
          }, action.ms);
          this.stallTimers.add(timer);
        });
        return res.destroyed ? "answered" : "continue";
      case "dropStream":
        ctx.streamDrop = { afterEvents: action.afterEvents ?? 0, abrupt: action.abrupt ?? false };
        return "continue";
    }
  }
}

/** Page tests in a browser call the fake from another origin; let them, as the real hosts let their pages. */
function allowCrossOrigin(req: IncomingMessage, res: ServerResponse): void {
  res.setHeader("access-control-allow-origin", "*");
  res.setHeader("access-control-expose-headers", "x-request-id, idempotent-replayed");
  if (!isPreflight(req)) return;
  res.setHeader("access-control-allow-methods", "GET, POST, PUT, PATCH, DELETE");
  res.setHeader("access-control-allow-headers", String(req.headers["access-control-request-headers"] ?? "accept, content-type, x-session, idempotency-key"));
  res.setHeader("access-control-max-age", "600");
}

function isPreflight(req: IncomingMessage): boolean {
  return req.method === "OPTIONS" && req.headers["access-control-request-method"] !== undefined;
}

function idempotencyKey(ctx: RequestContext): string | null {
  const key = ctx.req.headers["idempotency-key"];
  if (typeof key !== "string" || key === "") return null;
  return `${String(ctx.req.headers["x-session"] ?? "")} ${ctx.method} ${ctx.path} ${key}`;
}

function headerRecord(req: IncomingMessage): Record<string, string> {
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(req.headers)) {
    if (value !== undefined) headers[name] = Array.isArray(value) ? value.join(", ") : value;
  }
  return headers;
}

function jsonOf(body: string | null): { json?: unknown } {
  if (body === null) return {};
  try {
    return { json: JSON.parse(body) };
  } catch {
    return {};
  }
}

async function readBody(req: IncomingMessage): Promise<string | null> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > MAX_BODY_BYTES) throw new Error(`request bodies are limited to ${MAX_BODY_BYTES} bytes`);
    chunks.push(chunk as Buffer);
  }
  return size === 0 ? null : Buffer.concat(chunks).toString("utf8");
}

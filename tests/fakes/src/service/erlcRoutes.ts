// The game-server endpoints of a server (snapshot, players, in-game commands) and its live event stream.
import { ServiceError } from "../http/reply.ts";
import { objectBody, ok, type RequestContext, type Route } from "../http/route.ts";
import { headshotRecord } from "../roblox/accounts.ts";
import type { ErrorReply, FakeServer } from "../state.ts";
import type { World } from "../world.ts";
import { invalidFields, requireServer, type ServerAccess } from "./guards.ts";

const ERLC_DETAILS: Record<string, string> = {
  ERLC_KEY_MISSING: "This server has no ER:LC server key yet. Add one in the Tolvo dashboard.",
  ERLC_KEY_INVALID: "ER:LC refused this server's key. Update it in the Tolvo dashboard.",
  ERLC_SERVER_KEY_INVALID: "ER:LC refused this server's key. Update it in the Tolvo dashboard.",
  ERLC_RATE_LIMITED: "ER:LC is limiting requests for this server. Try again in a moment.",
};

function erlcFailure(reply: ErrorReply): ServiceError {
  const detail = reply.detail ?? ERLC_DETAILS[reply.code] ?? "The game server could not be reached.";
  return new ServiceError(reply.status, reply.code, detail, null, reply.error);
}

function requireGameServer(world: World, ctx: RequestContext): ServerAccess {
  const access = requireServer(world, ctx);
  if (access.server.erlcError) throw erlcFailure(access.server.erlcError);
  return access;
}

function snapshotOf(world: World, server: FakeServer): unknown {
  const { erlc } = server;
  return { ...erlc, headshots: erlc.headshots ?? headshotRecord(world, erlc.players.map((player) => player.id)) };
}

export function erlcRoutes(world: World): Route[] {
  return [
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/erlc/snapshot",
      handle: (ctx) => ok(snapshotOf(world, requireGameServer(world, ctx).server)),
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/erlc/players",
      handle: (ctx) => ok(requireGameServer(world, ctx).server.erlc.players),
    },
    {
      method: "POST",
      pattern: "/v1/servers/:serverId/erlc/command",
      idempotent: true,
      handle: (ctx) => {
        const { server, user } = requireGameServer(world, ctx);
        const { command } = objectBody(ctx);
        if (typeof command !== "string" || command.trim() === "") {
          throw invalidFields([{ path: ["command"], message: "Expected non-empty text" }]);
        }
        server.commands.push({ command, userId: user.id, at: world.nowSeconds() });
        return ok({ command });
      },
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/events/stream",
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        world.events.open(server.id, ctx.res, ctx.streamDrop);
        return { kind: "taken" };
      },
    },
  ];
}

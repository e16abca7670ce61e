// Sign-in, the session and the signed-in user's account and server list.
import { noContent, objectBody, ok, type Route } from "../http/route.ts";
import type { World } from "../world.ts";
import { requireUser } from "./guards.ts";
import { publicUser } from "./signIns.ts";

export function accountRoutes(world: World): Route[] {
  return [
    { method: "GET", pattern: "/v1/meta", handle: () => ok(world.state.meta) },
    {
      method: "GET",
      pattern: "/v1/oauth/desktop/authorize",
      handle: (ctx) => ok({ url: world.signIns.authorize(ctx.query.get("challenge")) }),
    },
    {
      method: "POST",
      pattern: "/v1/oauth/desktop/redeem",
      handle: (ctx) => {
        const body = objectBody(ctx);
        return ok(world.signIns.redeem(body.ticket, body.verifier));
      },
    },
    {
      method: "GET",
      pattern: "/v1/oauth/servers",
      handle: (ctx) => {
        const user = requireUser(world, ctx);
        const servers = world.state.servers
          .filter((server) => server.staff[user.id])
          .map((server) => ({
            id: server.id,
            name: server.name,
            icon: server.icon,
            tier: server.staff[user.id],
            ...(server.network ? { network: server.network } : {}),
          }));
        return ok(servers);
      },
    },
    {
      method: "POST",
      pattern: "/v1/me/servers/refresh",
      handle: (ctx) => {
        requireUser(world, ctx);
        return noContent();
      },
    },
    {
      method: "POST",
      pattern: "/v1/oauth/logout",
      handle: (ctx) => {
        requireUser(world, ctx);
        const token = ctx.req.headers["x-session"];
        world.state.sessions = world.state.sessions.filter((session) => session.token !== token);
        return noContent();
      },
    },
    {
      method: "GET",
      pattern: "/v1/me/account",
      handle: (ctx) => {
        const user = requireUser(world, ctx);
        return ok({ user: publicUser(user), roblox: user.roblox ? { id: user.roblox.id } : null });
      },
    },
  ];
}

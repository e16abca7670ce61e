// Read-only records of a server: map, Discord membership, headshots, playtime, members, the running session.
import { ServiceError } from "../http/reply.ts";
import { ok, type Route } from "../http/route.ts";
import { headshotRecord } from "../roblox/accounts.ts";
import type { World } from "../world.ts";
import { DIGITS, invalidFields, requireDigits, requireServer } from "./guards.ts";

const MAX_HEADSHOT_IDS = 100;

export function serverDataRoutes(world: World): Route[] {
  return [
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/map",
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        if (server.map === null) throw new ServiceError(404, "MAP_NOT_FOUND", "This server has no map yet.");
        return ok(server.map);
      },
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/discord-check",
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        const id = requireDigits(ctx.query.get("ids"), "ids");
        return ok({ players: [{ robloxId: id, status: server.discord[id] ?? "not_linked" }] });
      },
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/roblox/headshots",
      handle: (ctx) => {
        requireServer(world, ctx);
        const ids = (ctx.query.get("ids") ?? "").split(",").filter((id) => id !== "");
        if (ids.length === 0 || ids.length > MAX_HEADSHOT_IDS || !ids.every((id) => DIGITS.test(id))) {
          throw invalidFields([{ path: ["ids"], message: `Expected 1 to ${MAX_HEADSHOT_IDS} numeric ids` }]);
        }
        return ok(headshotRecord(world, ids.map(Number)));
      },
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/playtime/players/:robloxId",
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        const id = requireDigits(ctx.params.robloxId, "robloxId");
        return ok(server.playtime[id] ?? { totalSeconds: 0, inServer: false, liveSeconds: 0 });
      },
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/members/:userId",
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        const userId = ctx.params.userId;
        const member = server.members.find((candidate) => candidate.id === userId);
        if (member) return ok(member);
        const user = server.staff[userId!] ? world.state.users.find((candidate) => candidate.id === userId) : undefined;
        if (!user) throw new ServiceError(404, "MEMBER_NOT_FOUND", "That member is not on this server.");
        return ok({ id: user.id, displayName: user.displayName ?? user.username, avatar: user.avatar });
      },
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/sessions/active",
      handle: (ctx) => ok(requireServer(world, ctx).server.activeSession),
    },
  ];
}

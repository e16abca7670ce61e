// Punishment logs of a server: the paged list (newest first), the types, creating and deleting.
import { ServiceError } from "../http/reply.ts";
import { noContent, objectBody, ok, type Route } from "../http/route.ts";
import type { Punishment } from "../state.ts";
import type { World } from "../world.ts";
import { DIGITS, invalidFields, requireServer, textField, type Issue } from "./guards.ts";
import { pageOf } from "./paging.ts";

const LIST_LIMIT = 25;

/** Newest first; of two logs issued in the same second the one added later is newer. */
function newestFirst(punishments: Punishment[]): Punishment[] {
  return punishments
    .map((punishment, order) => ({ punishment, order }))
    .sort((a, b) => b.punishment.issuedAt - a.punishment.issuedAt || b.order - a.order)
    .map(({ punishment }) => punishment);
}

/** Fills `previous` (the player's earlier logs) where the state left it out. */
function withPrevious(all: Punishment[], punishment: Punishment): Punishment {
  if (punishment.previous !== undefined) return punishment;
  const name = punishment.username.toLowerCase();
  const index = all.indexOf(punishment);
  const previous = all.filter(
    (other, otherIndex) =>
      other.username.toLowerCase() === name &&
      (other.issuedAt < punishment.issuedAt || (other.issuedAt === punishment.issuedAt && otherIndex < index)),
  ).length;
  return { ...punishment, previous };
}

export function punishmentRoutes(world: World): Route[] {
  return [
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/punishments",
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        const username = ctx.query.get("username")?.toLowerCase();
        const matching = server.punishments.filter((p) => !username || p.username.toLowerCase() === username);
        const { items, page } = pageOf(newestFirst(matching), ctx.query, LIST_LIMIT);
        return { kind: "envelope", data: items.map((p) => withPrevious(server.punishments, p)), page };
      },
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/punishments/types",
      handle: (ctx) => ok(requireServer(world, ctx).server.punishmentTypes),
    },
    {
      method: "POST",
      pattern: "/v1/servers/:serverId/punishments",
      idempotent: true,
      handle: (ctx) => {
        const { server, user } = requireServer(world, ctx);
        const body = objectBody(ctx);
        const issues: Issue[] = [];
        const username = textField(body, "username", issues, true);
        const type = textField(body, "type", issues, true);
        const reason = textField(body, "reason", issues, true);
        const robloxId = textField(body, "robloxId", issues, false);
        const proof = textField(body, "proof", issues, false);
        if (type !== undefined && !server.punishmentTypes.some((known) => known.name === type)) {
          issues.push({ path: ["type"], message: "Unknown punishment type" });
        }
        if (robloxId !== undefined && !DIGITS.test(robloxId)) issues.push({ path: ["robloxId"], message: "Expected a numeric id" });
        if (issues.length > 0) throw invalidFields(issues);
        const punishment: Punishment = {
          id: world.nextId("pun-"),
          username: username!,
          robloxId: robloxId ?? null,
          type: type!,
          reason: reason!,
          ...(proof !== undefined ? { proof } : {}),
          moderatorId: user.id,
          moderator: user.displayName ?? user.username,
          issuedAt: world.nowSeconds(),
          expiresAt: null,
          active: true,
          temporary: false,
          liftedEarly: false,
        };
        server.punishments.push(punishment);
        return ok(withPrevious(server.punishments, punishment), 201);
      },
    },
    {
      method: "DELETE",
      pattern: "/v1/servers/:serverId/punishments/:punishmentId",
      handle: (ctx) => {
        const { server, tier } = requireServer(world, ctx);
        if (tier === "staff") throw new ServiceError(403, "FORBIDDEN", "Only admins and management can delete punishment logs.");
        const index = server.punishments.findIndex((p) => p.id === ctx.params.punishmentId);
        if (index === -1) throw new ServiceError(404, "PUNISHMENT_NOT_FOUND", "That punishment log no longer exists.");
        server.punishments.splice(index, 1);
        return noContent();
      },
    },
  ];
}

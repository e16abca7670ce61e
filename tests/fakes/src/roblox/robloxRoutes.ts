// The Roblox users and thumbnails APIs, served alike on the Roblox hosts and on the mirror hosts. Errors take
// Roblox's shape ({"errors": [{"code", "message"}]}), written by the dispatcher from the ServiceError's code.
import { ServiceError } from "../http/reply.ts";
import { jsonBody, type Reply, type Route } from "../http/route.ts";
import type { World } from "../world.ts";
import { findAccount, headshotOf } from "./accounts.ts";

const MAX_IDS = 100;
const SIZES = ["48x48", "50x50", "60x60", "75x75", "100x100", "110x110", "150x150", "180x180", "352x352", "420x420", "720x720"];
const FORMATS = ["png", "jpeg", "webp"];

const json = (body: unknown): Reply => ({ kind: "json", body });

function robloxError(status: number, code: number, message: string): ServiceError {
  return new ServiceError(status, String(code), message);
}

export function robloxUsersRoutes(world: World): Route[] {
  return [
    {
      method: "POST",
      pattern: "/v1/usernames/users",
      handle: (ctx) => {
        let body: unknown;
        try {
          body = jsonBody(ctx);
        } catch {
          throw robloxError(400, 0, "The request body is not valid JSON.");
        }
        const { usernames, excludeBannedUsers } = (body ?? {}) as { usernames?: unknown; excludeBannedUsers?: unknown };
        if (!Array.isArray(usernames) || !usernames.every((name) => typeof name === "string")) {
          throw robloxError(400, 1, "Invalid usernames.");
        }
        if (usernames.length > MAX_IDS) throw robloxError(400, 2, "Too many usernames.");
        const data = [];
        for (const requested of usernames as string[]) {
          const account = world.state.roblox.users.find((candidate) => candidate.name.toLowerCase() === requested.toLowerCase());
          if (!account || (excludeBannedUsers === true && account.isBanned)) continue;
          data.push({
            requestedUsername: requested,
            hasVerifiedBadge: account.hasVerifiedBadge,
            id: account.id,
            name: account.name,
            displayName: account.displayName,
          });
        }
        return json({ data });
      },
    },
    {
      method: "GET",
      pattern: "/v1/users/:userId",
      handle: (ctx) => {
        const text = ctx.params.userId!;
        if (!/^[0-9]{1,19}$/.test(text)) throw robloxError(400, 6, "The user id is invalid.");
        const account = findAccount(world, Number(text));
        if (!account) throw robloxError(404, 3, "The user id is invalid.");
        return json({
          description: "",
          ...(account.created !== null ? { created: account.created } : {}),
          isBanned: account.isBanned,
          externalAppDisplayName: null,
          hasVerifiedBadge: account.hasVerifiedBadge,
          id: account.id,
          name: account.name,
          displayName: account.displayName,
        });
      },
    },
  ];
}

export function robloxThumbnailsRoutes(world: World): Route[] {
  return [
    {
      method: "GET",
      pattern: "/v1/users/avatar-headshot",
      handle: (ctx) => {
        const ids = (ctx.query.get("userIds") ?? "").split(",").filter((id) => id.trim() !== "");
        if (ids.length === 0 || !ids.every((id) => /^[0-9]{1,19}$/.test(id.trim()))) {
          throw robloxError(400, 4, "The requested Ids are invalid, of an invalid type or missing.");
        }
        if (ids.length > MAX_IDS) throw robloxError(400, 1, "There are too many requested Ids.");
        if (!SIZES.includes(ctx.query.get("size") ?? "48x48")) {
          throw robloxError(400, 3, "The requested size is invalid. Please see documentation for valid thumbnail size parameter name and format.");
        }
        if (!FORMATS.includes((ctx.query.get("format") ?? "png").toLowerCase())) {
          throw robloxError(400, 7, "The requested format is invalid. Please see documentation for valid thumbnail format parameter name and values.");
        }
        const data = ids.map((text) => {
          const id = Number(text.trim());
          const headshot = headshotOf(world, id) ?? { state: "Error", imageUrl: null };
          return { targetId: id, state: headshot.state, imageUrl: headshot.imageUrl, version: "TN3" };
        });
        return json({ data });
      },
    },
  ];
}

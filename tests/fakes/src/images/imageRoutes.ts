// Image hosts (Discord's image CDN, the Roblox thumbnail CDN, the web site's image endpoint) answer with one
// small PNG, so pages that load remote images get a real image; plus the web site's pages the app opens.
import { ServiceError } from "../http/reply.ts";
import type { Reply, Route } from "../http/route.ts";
import type { World } from "../world.ts";

// A 1×1 opaque PNG.
const PIXEL_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

const png = (): Reply => ({ kind: "bytes", body: PIXEL_PNG, contentType: "image/png", headers: { "cache-control": "max-age=3600" } });
const html = (status: number, body: string): Reply => ({ kind: "bytes", status, body, contentType: "text/html; charset=utf-8" });

export function discordCdnRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/icons/:id/:file", handle: png },
    { method: "GET", pattern: "/avatars/:id/:file", handle: png },
  ];
}

export function robloxCdnRoutes(): Route[] {
  return [{ method: "GET", pattern: "/*", handle: png }];
}

export function webRoutes(world: World): Route[] {
  return [
    {
      method: "GET",
      pattern: "/_next/image",
      handle: (ctx) => {
        if (!ctx.query.get("url")) throw new ServiceError(400, "INVALID_IMAGE", '"url" parameter is required');
        return png();
      },
    },
    { method: "GET", pattern: "/download", handle: () => html(200, "<!doctype html><title>Download</title><h1>Download Tolvo</h1>") },
    {
      // The browser step of the desktop sign-in: sends the browser back to the app's deep link.
      method: "GET",
      pattern: "/desktop/sign-in",
      handle: (ctx) => {
        const outcome = world.signIns.completeInBrowser(ctx.query.get("request"));
        return { kind: "redirect", location: outcome.link };
      },
    },
  ];
}

// Image hosts (Discord's image CDN, the Roblox thumbnail CDN, the web site's image endpoint and its maps)
// answer with small real pictures, so pages that load remote images draw them; plus the web site's pages the
// app opens.
import { ServiceError } from "../http/reply.ts";
import type { Reply, RequestContext, Route } from "../http/route.ts";
import type { World } from "../world.ts";
import { mapPng, portraitPng } from "./pictures.ts";

const png = (body: Buffer): Reply => ({ kind: "bytes", body, contentType: "image/png", headers: { "cache-control": "max-age=3600" } });
const portrait = (ctx: RequestContext): Reply => png(portraitPng(ctx.path));
const isMapAddress = (url: string) => /\/maps\//.test(url);
const html = (status: number, body: string): Reply => ({ kind: "bytes", status, body, contentType: "text/html; charset=utf-8" });

export function discordCdnRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/icons/:id/:file", handle: portrait },
    { method: "GET", pattern: "/avatars/:id/:file", handle: portrait },
  ];
}

export function robloxCdnRoutes(): Route[] {
  return [{ method: "GET", pattern: "/*", handle: portrait }];
}

export function webRoutes(world: World): Route[] {
  return [
    {
      method: "GET",
      pattern: "/_next/image",
      handle: (ctx) => {
        const url = ctx.query.get("url");
        if (!url) throw new ServiceError(400, "INVALID_IMAGE", '"url" parameter is required');
        return png(isMapAddress(url) ? mapPng() : portraitPng(url));
      },
    },
    { method: "GET", pattern: "/maps/:file", handle: () => png(mapPng()) },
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

// The host names the fake answers for, read from the build settings so the fake and the program under
// test always agree on them.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const HOST_ROLES = [
  "api",
  "web",
  "robloxUsers",
  "robloxThumbnails",
  "robloxMirrorUsers",
  "robloxMirrorThumbnails",
  "discordCdn",
  "robloxCdn",
] as const;

export type HostRole = (typeof HOST_ROLES)[number];

/** Role → host name (no scheme, no port). */
export type HostMap = Record<HostRole, string>;

export const DEFAULT_BUILD_CONFIG = fileURLToPath(new URL("../../../config/build.json", import.meta.url));

// Headshot URLs point here; it is the general host of the Roblox thumbnail CDN that the pages may load.
const ROBLOX_CDN_HOST = "tr.rbxcdn.com";

const ORIGIN_KEYS: Record<Exclude<HostRole, "robloxCdn">, string> = {
  api: "apiOrigin",
  web: "webOrigin",
  robloxUsers: "robloxUsersOrigin",
  robloxThumbnails: "robloxThumbnailsOrigin",
  robloxMirrorUsers: "robloxMirrorUsersOrigin",
  robloxMirrorThumbnails: "robloxMirrorThumbnailsOrigin",
  discordCdn: "discordCdnOrigin",
};

export function loadHostMap(buildConfigPath: string = DEFAULT_BUILD_CONFIG): HostMap {
  let settings: Record<string, unknown>;
  try {
    settings = JSON.parse(readFileSync(buildConfigPath, "utf8")) as Record<string, unknown>;
  } catch (error) {
    throw new Error(`could not read the build settings ${buildConfigPath}: ${(error as Error).message}`);
  }
  const hosts = { robloxCdn: ROBLOX_CDN_HOST } as HostMap;
  for (const [role, key] of Object.entries(ORIGIN_KEYS) as [HostRole, string][]) {
    const origin = settings[key];
    if (typeof origin !== "string") throw new Error(`the build settings lack "${key}"`);
    const url = new URL(origin);
    if (url.protocol !== "https:") throw new Error(`"${key}" is not an https origin: ${origin}`);
    hosts[role] = url.hostname;
  }
  return hosts;
}

/** The host name of a Host header: lower case, without the port. */
export function hostNameOf(hostHeader: string | undefined): string {
  if (!hostHeader) return "";
  const trimmed = hostHeader.trim().toLowerCase();
  if (trimmed.startsWith("[")) return trimmed.slice(0, trimmed.indexOf("]") + 1);
  const colon = trimmed.indexOf(":");
  return colon === -1 ? trimmed : trimmed.slice(0, colon);
}

/** Which role a request's host plays; loopback names reach the service API (clients that do not map hosts). */
export function roleOfHost(hosts: HostMap, hostName: string): HostRole | null {
  if (hostName === "localhost" || hostName === "127.0.0.1") return "api";
  for (const role of HOST_ROLES) if (hosts[role] === hostName) return role;
  return null;
}

/** Accepts a role name or a host name and gives the host name, for failure rules and log filters. */
export function resolveHostName(hosts: HostMap, roleOrHost: string): string {
  return (HOST_ROLES as readonly string[]).includes(roleOrHost) ? hosts[roleOrHost as HostRole] : roleOrHost.toLowerCase();
}

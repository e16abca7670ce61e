// How the main page names servers and groups departments under their main server.
import type { ServerInfo } from "../../api/records";

export interface ServerGroup {
  main: ServerInfo;
  departments: ServerInfo[];
}

/** With more entries than this the switcher gives up its menu for the full server list. */
export const SWITCHER_MENU_MAX = 8;

export const isDepartment = (server: ServerInfo): boolean => server.network?.role === "department";

export function serverLabel(server: ServerInfo): string {
  const networkName = server.network?.name;
  return isDepartment(server) && typeof networkName === "string" && networkName !== "" ? networkName : server.name;
}

export function groupServers(servers: readonly ServerInfo[]): ServerGroup[] {
  const ids = new Set(servers.map((server) => server.id));
  const mainOf = (server: ServerInfo): string | null => {
    const main = server.network?.mainGuildId;
    return isDepartment(server) && main != null && ids.has(main) ? main : null;
  };
  return servers
    .filter((server) => mainOf(server) === null)
    .map((main) => ({ main, departments: servers.filter((server) => mainOf(server) === main.id) }));
}

export const countLabel = (n: number, one: string, many: string): string => `${n} ${n === 1 ? one : many}`;

// A player's punishments, playtime and live roster entry on one server.
import { api } from "./api";
import type { ApiClient } from "./client";
import { isRobloxId, type ErlcPlayer, type Playtime, type Punishment } from "./records";
import { useCachedResource } from "./useCachedResource";

export interface PlayerRecord {
  punishments: Punishment[];
  playtime: Playtime | null;
  live: ErlcPlayer | null;
}

export async function fetchPlayerRecord(
  client: ApiClient,
  server: string | null | undefined,
  username: string,
  robloxId: string | null | undefined,
): Promise<PlayerRecord> {
  if (!server) return { punishments: [], playtime: null, live: null };
  const [list, roster] = await Promise.all([
    client.punishments.list(server, { username, limit: 25 }),
    client.erlc.players(server).catch((): ErlcPlayer[] => []),
  ]);
  const wanted = username.toLowerCase();
  const givenId = isRobloxId(robloxId) ? String(robloxId) : null;
  const live =
    (givenId ? roster.find((player) => String(player.id) === givenId) : roster.find((player) => player.username.toLowerCase() === wanted)) ??
    null;
  const id = givenId ?? (live && isRobloxId(live.id) ? String(live.id) : "");
  const playtime = id ? await client.playtime.player(server, id).catch(() => null) : null;
  return { punishments: list.items, playtime, live };
}

export function usePlayerRecord(server: string | null | undefined, username: string | null | undefined, robloxId?: string | null) {
  const key = server && username ? [server, username, robloxId ?? ""].join(":") : null;
  const resource = useCachedResource(key, () => fetchPlayerRecord(api, server, username ?? "", robloxId));
  return {
    punishments: resource.data?.punishments ?? null,
    playtime: resource.data?.playtime ?? null,
    live: resource.data?.live ?? null,
    loading: resource.loading,
    error: resource.error,
    refresh: resource.refresh,
  };
}

// Roblox avatar images of many players, fetched in batches and kept across restarts.
import { api } from "./api";
import type { ApiClient } from "./client";
import { cachedImageUrl } from "../shared/imageCache";
import { useCachedResource } from "./useCachedResource";

export const HEADSHOT_BATCH = 100;

export function normaliseIds(ids: readonly (string | number | null | undefined)[]): string[] {
  const texts = ids.filter((id) => id !== null && id !== undefined && id !== "").map(String);
  return [...new Set(texts)].sort();
}

export async function fetchHeadshots(client: ApiClient, server: string, ids: readonly string[]): Promise<Record<string, string>> {
  const batches: string[][] = [];
  for (let i = 0; i < ids.length; i += HEADSHOT_BATCH) batches.push(ids.slice(i, i + HEADSHOT_BATCH));
  const records = await Promise.all(batches.map((batch) => client.roblox.headshots(server, batch).catch(() => ({}))));
  return Object.assign({}, ...records) as Record<string, string>;
}

export function useHeadshots(server: string | null | undefined, ids: readonly (string | number | null | undefined)[]): Record<string, string> {
  const normalised = normaliseIds(ids);
  const key = server && normalised.length > 0 ? `headshots:${server}:${normalised.join(",")}` : null;
  const { data } = useCachedResource(key, () => fetchHeadshots(api, server ?? "", normalised), undefined, true);
  const images: Record<string, string> = {};
  for (const [id, url] of Object.entries(data ?? {})) {
    const local = cachedImageUrl(url);
    if (local) images[id] = local;
  }
  return images;
}

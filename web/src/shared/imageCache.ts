// Keeps remote images in the page's cache storage, so they show at once and survive restarts.

export const IMAGE_CACHE_NAME = "tolvo-discord-images-v1";
export const IMAGE_CACHE_KEEP = 400;

const objectUrls = new Map<string, string>();
const fetching = new Set<string>();
let warmUp: Promise<void> | null = null;

const cacheStorage = (): CacheStorage | null => (typeof caches === "undefined" ? null : caches);

export function warmImageCache(): Promise<void> {
  warmUp ??= (async () => {
    const storage = cacheStorage();
    if (!storage) return;
    try {
      const cache = await storage.open(IMAGE_CACHE_NAME);
      const requests = await cache.keys();
      const keep = requests.slice(-IMAGE_CACHE_KEEP);
      for (const stale of requests.slice(0, requests.length - keep.length)) void cache.delete(stale).catch(() => undefined);
      for (const request of keep) {
        const response = await cache.match(request);
        if (response) objectUrls.set(request.url, URL.createObjectURL(await response.blob()));
      }
    } catch {
      // the cache is only a speed-up
    }
  })();
  return warmUp;
}

export function cachedImageUrl(url: string | null | undefined): string | undefined {
  if (!url) return undefined;
  const local = objectUrls.get(url);
  if (local) return local;
  void fetchIntoCache(url);
  return url;
}

async function fetchIntoCache(url: string): Promise<void> {
  const storage = cacheStorage();
  if (objectUrls.has(url) || fetching.has(url) || !storage) return;
  fetching.add(url);
  try {
    const response = await fetch(url, { mode: "cors" });
    if (!response.ok) return;
    const copy = response.clone();
    objectUrls.set(url, URL.createObjectURL(await response.blob()));
    const cache = await storage.open(IMAGE_CACHE_NAME);
    await cache.put(url, copy);
  } catch {
    // the remote URL keeps working without the cache
  } finally {
    fetching.delete(url);
  }
}

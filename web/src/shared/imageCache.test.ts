import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// Cache storage as the web view offers it, in memory, keys in insertion order.
function memoryCaches() {
  const entries = new Map<string, Response>();
  const cache = {
    keys: async () => [...entries.keys()].map((url) => new Request(url)),
    match: async (request: Request | string) => entries.get(typeof request === "string" ? request : request.url)?.clone(),
    put: async (url: string, response: Response) => void entries.set(url, response),
    delete: async (request: Request) => entries.delete(request.url),
  };
  return { entries, storage: { open: async () => cache } };
}

describe("ImageCache", () => {
  let caches: ReturnType<typeof memoryCaches>;
  let objectUrls: number;
  beforeEach(() => {
    vi.resetModules();
    caches = memoryCaches();
    objectUrls = 0;
    vi.stubGlobal("caches", caches.storage);
    vi.stubGlobal("URL", Object.assign(URL, { createObjectURL: () => `blob:local/${++objectUrls}` }));
  });
  afterEach(() => vi.unstubAllGlobals());

  it("keeps the newest 400 images at start and deletes the older ones", async () => {
    for (let i = 0; i < 450; i++) caches.entries.set(`https://cdn.example/${i}.png`, new Response("img"));
    const { warmImageCache, cachedImageUrl } = await import("./imageCache");
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    await warmImageCache();
    await vi.waitFor(() => expect(caches.entries.size).toBe(400));
    expect(caches.entries.has("https://cdn.example/49.png")).toBe(false);
    expect(caches.entries.has("https://cdn.example/50.png")).toBe(true);
    expect(cachedImageUrl("https://cdn.example/449.png")).toMatch(/^blob:local\//);
    expect(fetch).not.toHaveBeenCalled();
    expect(warmImageCache()).toBe(warmImageCache());
  });

  it("gives the remote URL first and the local copy once fetched, and never keeps a failed image", async () => {
    vi.stubGlobal("fetch", async (url: string) => (url.endsWith("missing.png") ? new Response("", { status: 404 }) : new Response("img")));
    const { cachedImageUrl } = await import("./imageCache");
    const url = "https://cdn.example/a.png";
    expect(cachedImageUrl(url)).toBe(url);
    await vi.waitFor(() => expect(cachedImageUrl(url)).toMatch(/^blob:local\//));
    expect(caches.entries.has(url)).toBe(true);
    const missing = "https://cdn.example/missing.png";
    expect(cachedImageUrl(missing)).toBe(missing);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(cachedImageUrl(missing)).toBe(missing);
    expect(caches.entries.has(missing)).toBe(false);
    expect(cachedImageUrl(null)).toBeUndefined();
    expect(cachedImageUrl("")).toBeUndefined();
  });
});

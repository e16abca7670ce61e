// The page's memory of service results, with an optional copy in local storage.
import { isApiError } from "./apiError";

const STORAGE_PREFIX = "tolvo.cache:";
export const POLL_INTERVAL_MS = 5_000;

const memory = new Map<string, unknown>();
const inFlight = new Map<string, Promise<unknown>>();
let generation = 0;

export function readCached<T>(key: string, persisted = false): T | undefined {
  if (memory.has(key)) return memory.get(key) as T;
  if (!persisted) return undefined;
  try {
    const text = localStorage.getItem(STORAGE_PREFIX + key);
    if (text === null) return undefined;
    const value = JSON.parse(text) as T;
    memory.set(key, value);
    return value;
  } catch {
    return undefined;
  }
}

export function writeCached(key: string, value: unknown, persist = false): void {
  memory.set(key, value);
  if (!persist) return;
  try {
    localStorage.setItem(STORAGE_PREFIX + key, JSON.stringify(value));
  } catch {
    // memory-only caching then
  }
}

// Counts sign-outs: a result fetched before the latest one belongs to the old session and is not kept.
export const cacheGeneration = (): number => generation;

export function clearCache(): void {
  generation++;
  memory.clear();
  inFlight.clear();
  try {
    const keys: string[] = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key?.startsWith(STORAGE_PREFIX)) keys.push(key);
    }
    for (const key of keys) localStorage.removeItem(key);
  } catch {
    // nothing more to clear
  }
}

export function shareInFlight<T>(key: string, fetch: () => Promise<T>, force = false): Promise<T> {
  const running = inFlight.get(key);
  if (running && !force) return running as Promise<T>;
  const promise = fetch();
  inFlight.set(key, promise);
  const forget = () => {
    if (inFlight.get(key) === promise) inFlight.delete(key);
  };
  promise.then(forget, forget);
  return promise;
}

export function loadErrorText(error: unknown): string {
  return isApiError(error) ? error.body.detail : "Tolvo could not be reached. Check your connection.";
}

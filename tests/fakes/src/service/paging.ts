// Cursor paging of list replies: the cursor is an opaque text that names where the next page starts.
import { ServiceError, type Page } from "../http/reply.ts";
import { invalidFields } from "./guards.ts";

const MAX_LIMIT = 100;

export interface PagedSlice<T> {
  items: T[];
  page: Page;
}

function readLimit(text: string | null, fallback: number): number {
  if (text === null) return fallback;
  const limit = Number(text);
  if (!/^[0-9]+$/.test(text) || limit < 1 || limit > MAX_LIMIT) {
    throw invalidFields([{ path: ["limit"], message: `Expected a whole number from 1 to ${MAX_LIMIT}` }]);
  }
  return limit;
}

function readOffset(cursor: string | null): number {
  if (cursor === null || cursor === "") return 0;
  const match = /^o([0-9]+)$/.exec(Buffer.from(cursor, "base64url").toString("utf8"));
  if (!match) throw new ServiceError(400, "INVALID_CURSOR", "That page of results no longer exists. Reload the list.");
  return Number(match[1]);
}

export function pageOf<T>(items: T[], query: URLSearchParams, defaultLimit: number): PagedSlice<T> {
  const limit = readLimit(query.get("limit"), defaultLimit);
  const offset = readOffset(query.get("cursor"));
  const slice = items.slice(offset, offset + limit);
  const hasMore = offset + limit < items.length;
  const cursor = hasMore ? Buffer.from(`o${offset + limit}`, "utf8").toString("base64url") : null;
  return { items: slice, page: { hasMore, cursor } };
}

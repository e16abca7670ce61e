// Values read afresh from a reply are new objects even when nothing changed. Joining the next value to the one
// already held keeps every part that reads the same as the held object, so whatever compares by identity
// (memoised components, effect dependencies) sees a change only where there is one.

const isPlainObject = (value: unknown): value is Record<string, unknown> => {
  if (typeof value !== "object" || value === null) return false;
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
};

function keepList(held: readonly unknown[], next: readonly unknown[]): readonly unknown[] {
  let same = held.length === next.length;
  const joined = next.map((item, index) => {
    const kept = index < held.length ? keepSameContent(held[index], item) : item;
    if (kept !== held[index]) same = false;
    return kept;
  });
  return same ? held : joined;
}

function keepFields(held: Record<string, unknown>, next: Record<string, unknown>): Record<string, unknown> {
  const keys = Object.keys(next);
  let same = keys.length === Object.keys(held).length;
  const joined: Record<string, unknown> = {};
  for (const key of keys) {
    const known = Object.hasOwn(held, key);
    const kept = known ? keepSameContent(held[key], next[key]) : next[key];
    if (!known || kept !== held[key]) same = false;
    joined[key] = kept;
  }
  return same ? held : joined;
}

/**
 * `held` itself when `next` has the same content; otherwise `next`, with each list item and record field that
 * reads as before taken from `held`. Lists are matched by position, records by field name; anything other
 * than plain records and lists is the same only when it is the very same value.
 */
export function keepSameContent<T>(held: T | null | undefined, next: T): T {
  if (held === next) return next;
  if (Array.isArray(held) && Array.isArray(next)) return keepList(held, next) as T;
  if (isPlainObject(held) && isPlainObject(next)) return keepFields(held, next) as T;
  return next;
}

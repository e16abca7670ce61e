// Checks that tell whether a value read from outside has the shape the pages rely on. A record's type is read
// off its check, so the type promises exactly what the check verified.

export type Check<T> = (value: unknown) => value is T;
export type Checked<C> = C extends Check<infer T> ? T : never;

// A field that may be left out of its record.
export type OptionalCheck<T> = Check<T | undefined> & { readonly optional: true };

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
export const text = (value: unknown): value is string => typeof value === "string";
export const num = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
export const bool = (value: unknown): value is boolean => typeof value === "boolean";
// Any value at all: a reply that carries nothing to read, or a member the pages read field by field themselves.
export function anything(value: unknown): value is unknown {
  void value;
  return true;
}

export const oneOf =
  <const V extends readonly (string | number | boolean)[]>(...values: V): Check<V[number]> =>
  (value: unknown): value is V[number] =>
    values.some((allowed) => allowed === value);
export const either =
  <A, B>(first: Check<A>, second: Check<B>): Check<A | B> =>
  (value: unknown): value is A | B =>
    first(value) || second(value);
export const orNull = <T>(check: Check<T>): Check<T | null> => either((value: unknown): value is null => value === null, check);
export const optional = <T>(check: Check<T>): OptionalCheck<T> =>
  Object.assign((value: unknown): value is T | undefined => value === undefined || check(value), { optional: true as const });
export const list =
  <T>(check: Check<T>): Check<T[]> =>
  (value: unknown): value is T[] =>
    Array.isArray(value) && value.every(check);
export const recordOf =
  <T>(check: Check<T>): Check<Record<string, T>> =>
  (value: unknown): value is Record<string, T> =>
    isRecord(value) && Object.values(value).every(check);
export const pair =
  <T>(check: Check<T>): Check<[T, T]> =>
  (value: unknown): value is [T, T] =>
    Array.isArray(value) && value.length === 2 && value.every(check);

type Fields = Record<string, Check<unknown>>;
type OptionalKeys<F extends Fields> = { [K in keyof F]: F[K] extends { optional: true } ? K : never }[keyof F];
type Flat<T> = { [K in keyof T]: T[K] } & unknown;
export type Shape<F extends Fields> = Flat<
  { [K in Exclude<keyof F, OptionalKeys<F>>]: Checked<F[K]> } & { [K in OptionalKeys<F>]?: Exclude<Checked<F[K]>, undefined> }
>;

// A record whose every field passes the check the table names for it; members the table leaves out pass as
// they are.
export function shape<F extends Fields>(fields: F): Check<Shape<F>> {
  const entries = Object.entries(fields);
  return (value: unknown): value is Shape<F> => isRecord(value) && entries.every(([key, check]) => check(value[key]));
}

// One of several record kinds, each told apart by its own check.
export const anyOf =
  <C extends readonly Check<unknown>[]>(...checks: C): Check<Checked<C[number]>> =>
  (value: unknown): value is Checked<C[number]> =>
    checks.some((check) => check(value));

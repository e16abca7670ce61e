// Every request the fake receives outside the control API, in arrival order, for tests to inspect.
// Bounded, so a long end-to-end run cannot grow it without limit.

export interface RecordedRequest {
  seq: number;
  /** ISO 8601 arrival time. */
  at: string;
  /** The host name the client asked for (a loopback name is recorded as the service API's host). */
  host: string;
  method: string;
  path: string;
  /** Query pairs; a name given more than once keeps every value in order. */
  query: Record<string, string | string[]>;
  /** The query exactly as sent, without "?". */
  rawQuery: string;
  /** Header names in lower case. */
  headers: Record<string, string>;
  /** The body as UTF-8 text, or null when there was none. */
  body: string | null;
  /** The body parsed as JSON, when it is JSON. */
  json?: unknown;
  /** The id of the failure rule that answered instead of the endpoint, if any. */
  injected: string | null;
}

export interface RequestFilter {
  host?: string;
  method?: string;
  path?: string;
}

const MAX_ENTRIES = 20_000;

export class RequestLog {
  private entries: RecordedRequest[] = [];
  private nextSeq = 1;

  add(entry: Omit<RecordedRequest, "seq">): RecordedRequest {
    const recorded = { seq: this.nextSeq++, ...entry };
    this.entries.push(recorded);
    if (this.entries.length > MAX_ENTRIES) this.entries.splice(0, this.entries.length - MAX_ENTRIES);
    return recorded;
  }

  list(filter: RequestFilter = {}, matchesPath: (pattern: string, path: string) => boolean): RecordedRequest[] {
    return this.entries.filter(
      (entry) =>
        (!filter.host || entry.host === filter.host) &&
        (!filter.method || entry.method === filter.method.toUpperCase()) &&
        (!filter.path || matchesPath(filter.path, entry.path)),
    );
  }

  clear(): void {
    this.entries = [];
  }
}

export function queryRecord(params: URLSearchParams): Record<string, string | string[]> {
  const record: Record<string, string | string[]> = {};
  for (const [name, value] of params) {
    const existing = record[name];
    if (existing === undefined) record[name] = value;
    else record[name] = Array.isArray(existing) ? [...existing, value] : [existing, value];
  }
  return record;
}

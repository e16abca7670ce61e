// The notices of the application log, as the Logs page lists and copies them.
import type { DiagnosticRecord } from "../../../shared/nativeRecords";

export interface LogEntry {
  at: number;
  text: string;
}

const NOTICE_TARGET = "notice";
const PAGE_NOTICE = "[notice] ";

// The back end's notices whole; the pages' notices after their "[notice] " mark; nothing else. Newest first.
export function shownLogEntries(records: readonly DiagnosticRecord[], search: string): LogEntry[] {
  const q = search.trim().toLowerCase();
  const entries: LogEntry[] = [];
  for (const record of records) {
    let text: string;
    if (record.target === NOTICE_TARGET) text = record.message;
    else {
      const mark = record.message.indexOf(PAGE_NOTICE);
      if (mark < 0) continue;
      text = record.message.slice(mark + PAGE_NOTICE.length);
    }
    if (q === "" || text.toLowerCase().includes(q)) entries.push({ at: record.at, text });
  }
  return entries.reverse();
}

export const logCopyText = (entries: readonly LogEntry[]): string => entries.map((entry) => `${new Date(entry.at).toISOString()} ${entry.text}`).join("\n");

export const copiedTitle = (count: number): string => `Copied ${count} ${count === 1 ? "entry" : "entries"}`;

export interface LogEmptyState {
  title: string;
  line: string;
}

const EMPTY_LINE = "When something you do doesn't work, it shows up here with the reason.";

// What the page says while it shows no entry: `received` is false before the first reply.
export function logEmptyState(received: boolean, error: string | null, search: string): LogEmptyState {
  if (error !== null) return { title: "The log couldn't be read", line: error };
  if (!received) return { title: "Loading…", line: EMPTY_LINE };
  // Any text in the field counts, spaces too: they are a search that found nothing.
  return { title: search !== "" ? "Nothing matches" : "Nothing has gone wrong", line: EMPTY_LINE };
}

// The texts the History page copies for a set of rows.
import type { HistoryEntry } from "../../../shared/nativeRecords";

export type CopyFormat = "usernames" | "csv" | "json";

export const COPY_FORMATS = [
  { value: "usernames", label: "Usernames" },
  { value: "csv", label: "CSV" },
  { value: "json", label: "JSON" },
] as const;

const CSV_HEADER = ["username", "display_name", "user_id", "verified", "terminated", "captures", "first_seen", "last_seen"];

// A spreadsheet reads a cell starting with these as a formula; the apostrophe makes it plain text.
const FORMULA_START = /^[=+\-@\t\r]/;

export function csvCell(value: string | number | boolean | null): string {
  if (value === null) return "";
  let text = String(value);
  if (FORMULA_START.test(text)) text = `'${text}`;
  if (/[",\n]/.test(text)) text = `"${text.replace(/"/g, '""')}"`;
  return text;
}

const csvLine = (entry: HistoryEntry) =>
  [entry.username, entry.displayName, entry.userId, entry.verified, entry.isBanned, entry.captures, entry.firstSeen, entry.lastSeen].map(csvCell).join(",");

export function copyText(format: CopyFormat, rows: readonly HistoryEntry[]): string {
  switch (format) {
    case "usernames":
      return rows.map((entry) => entry.username).join("\n");
    case "csv":
      return [CSV_HEADER.join(","), ...rows.map(csvLine)].join("\n");
    case "json":
      return JSON.stringify(rows, null, 2);
  }
}

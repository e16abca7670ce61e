import { describe, expect, it } from "vitest";
import type { DiagnosticRecord } from "../../../shared/nativeRecords";
import { copiedTitle, logCopyText, logEmptyState, shownLogEntries } from "./logEntries";

const record = (at: number, target: string, message: string, level = "WARN"): DiagnosticRecord => ({ at, level, target, message });

const records = [
  record(1000, "notice", "Couldn't read a username: no text near the pointer"),
  record(2000, "webview", "[notice] Sign-in took too long to come back from Discord"),
  record(3000, "tolvo_ondel_lib::shortcuts", "could not register shortcut Ctrl+Shift+X"),
  record(4000, "webview", "[api] GET /v1/servers failed"),
];

describe("the log's notices", () => {
  it("keeps back-end notices whole and page notices after their mark, newest first", () => {
    expect(shownLogEntries(records, "")).toEqual([
      { at: 2000, text: "Sign-in took too long to come back from Discord" },
      { at: 1000, text: "Couldn't read a username: no text near the pointer" },
    ]);
  });

  it("searches the text without regard to case or spaces, never the mark or the time", () => {
    expect(shownLogEntries(records, "  SIGN-IN ").map((entry) => entry.at)).toEqual([2000]);
    expect(shownLogEntries(records, "[notice]")).toEqual([]);
    expect(shownLogEntries(records, "2000")).toEqual([]);
  });

  it("copies each entry with its UTC time, newest first", () => {
    const entries = shownLogEntries([record(Date.UTC(2024, 0, 31, 9, 41, 5, 123), "notice", "A"), record(Date.UTC(2024, 0, 31, 9, 42), "notice", "B")], "");
    expect(logCopyText(entries)).toBe("2024-01-31T09:42:00.000Z B\n2024-01-31T09:41:05.123Z A");
    expect(copiedTitle(1)).toBe("Copied 1 entry");
    expect(copiedTitle(3)).toBe("Copied 3 entries");
  });

  it.each([
    [false, null, "", "Loading…"],
    [true, null, "", "Nothing has gone wrong"],
    [true, null, "shift", "Nothing matches"],
    [true, null, "   ", "Nothing matches"],
    [true, "bridge gone", "", "The log couldn't be read"],
  ])("with a list %s, error %s and search %j says %s", (received, error, search, title) => {
    const state = logEmptyState(received, error, search);
    expect(state.title).toBe(title);
    expect(state.line).toBe(error ?? "When something you do doesn't work, it shows up here with the reason.");
  });
});

// Settings > Logs: what went wrong since the program started, and why, read from the back end's log ring.
import { Copy, FolderOpen, TriangleAlert } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { useFocusedInterval } from "../../../shared/useFocusedInterval";
import { Button, PageFrame, PageSearchField, formatAgo, useNow } from "../../../shared/controls";
import { describeError } from "../../../shared/describeError";
import { diagnosticLog, openLogFolder } from "../../../shared/nativeCommands";
import type { DiagnosticRecord } from "../../../shared/nativeRecords";
import { writeClipboardText } from "../../../shared/shellPlugins";
import { useToast } from "../../toasts/ToastProvider";
import { copiedTitle, logCopyText, logEmptyState, shownLogEntries } from "./logEntries";

export const LOG_POLL_MS = 3_000;

const dateText = (at: number) => new Date(at).toLocaleString(undefined, { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });

export function LogsPage({ debugLog }: { debugLog: boolean }) {
  const toast = useToast();
  const [records, setRecords] = useState<readonly DiagnosticRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const now = useNow(30_000);

  const read = useCallback(() => {
    diagnosticLog().then(
      (list) => {
        setRecords(list);
        setError(null);
      },
      (failure: unknown) => setError(describeError(failure)),
    );
  }, []);
  useFocusedInterval(read, LOG_POLL_MS);

  const entries = useMemo(() => shownLogEntries(records ?? [], search), [records, search]);
  const copy = () => {
    writeClipboardText(logCopyText(entries)).then(
      () => toast({ kind: "done", title: copiedTitle(entries.length) }),
      () => toast({ kind: "error", title: "The log wasn't copied" }),
    );
  };
  const openFolder = () => {
    openLogFolder().catch(() => toast({ kind: "error", title: "The logs folder didn't open" }));
  };

  const empty = logEmptyState(records !== null, error, search);
  return (
    <PageFrame
      title="Logs"
      description="Things that didn't work since Dunmo started, like a shift that wouldn't start or a punishment that wasn't logged, and why."
    >
      <div className="tolvo-page-tools">
        <PageSearchField value={search} placeholder="Search the log" onChange={setSearch} className="tolvo-page-tools-search" />
        <Button variant="quiet" disabled={entries.length === 0} onClick={copy}>
          <Copy size={14} aria-hidden />
          Copy
        </Button>
        {debugLog && (
          <Button variant="quiet" title="The full log, for Tolvo support" onClick={openFolder}>
            <FolderOpen size={14} aria-hidden />
            Open Folder
          </Button>
        )}
      </div>
      {entries.length > 0 ? (
        <ul className="tolvo-diagnostic-list" aria-label="Log">
          {entries.map((entry, index) => (
            <li key={`${entry.at}-${index}`} className="tolvo-log-entry">
              <TriangleAlert className="tolvo-log-icon" size={15} aria-hidden />
              <span className="tolvo-log-text" data-test="log-text">{entry.text}</span>
              <time className="tolvo-log-age" title={dateText(entry.at)} dateTime={new Date(entry.at).toISOString()}>
                {formatAgo(Math.floor(entry.at / 1000), now)}
              </time>
            </li>
          ))}
        </ul>
      ) : (
        <div className="tolvo-page-empty">
          <div className="tolvo-page-empty-title">{empty.title}</div>
          <p>{empty.line}</p>
        </div>
      )}
    </PageFrame>
  );
}

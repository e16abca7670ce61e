// Settings > History: the names the capture key has read, to search, sort, filter, copy and forget.
import { Trash2 } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ActionSelect, Button, PageFrame, PageSearchField, Select, useNow } from "../../../shared/controls";
import { writeClipboardText } from "../../../shared/shellPlugins";
import { MotionPresets } from "../../../styles/motion";
import { COPY_FORMATS, copyText, type CopyFormat } from "./historyExport";
import { FILTER_OPTIONS, SORT_OPTIONS, countLine, emptyState, isNarrowed, shownEntries, type HistoryFilter, type HistorySort } from "./historyView";
import { HistoryList } from "./HistoryList";
import { useHistoryEntries } from "./useHistoryEntries";

export function HistoryPage({ keepHistory }: { keepHistory: boolean }) {
  const { entries, forget, clear } = useHistoryEntries();
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<HistorySort>("recent");
  const [filter, setFilter] = useState<HistoryFilter>("all");
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const now = useNow(30_000);
  const searchField = useRef<HTMLInputElement>(null);

  const rows = useMemo(() => shownEntries(entries, search, sort, filter), [entries, search, sort, filter]);

  // Rows that are no longer shown leave the selection; a focused row that went away hands over to the first.
  useEffect(() => {
    const shown = new Set(rows.map((row) => row.id));
    setSelection((held) => ([...held].every((id) => shown.has(id)) ? held : new Set([...held].filter((id) => shown.has(id)))));
    setFocusedId((held) => (held !== null && shown.has(held) ? held : (rows[0]?.id ?? null)));
  }, [rows]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f") {
        event.preventDefault();
        searchField.current?.focus();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  const toggle = useCallback((id: string) => {
    setSelection((held) => {
      const next = new Set(held);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);
  const selectAll = useCallback(() => setSelection(new Set(rows.map((row) => row.id))), [rows]);
  const copySelection = (format: CopyFormat) => {
    const chosen = rows.filter((row) => selection.has(row.id));
    if (chosen.length > 0) writeClipboardText(copyText(format, chosen)).catch(() => undefined);
  };
  const forgetSelection = () => {
    for (const id of selection) forget(id);
    setSelection(new Set());
  };

  const narrowed = isNarrowed(search, filter);
  const empty = emptyState(narrowed, entries.length, keepHistory);
  return (
    <PageFrame title="History" description="The last 100 usernames you captured, kept on this machine.">
      <div className="tolvo-page-tools">
        <PageSearchField ref={searchField} value={search} placeholder="Search captures" onChange={setSearch} className="tolvo-page-tools-search" />
        <Select label="Sort captures" options={SORT_OPTIONS} value={sort} onChange={setSort} />
        <Select label="Filter captures" options={FILTER_OPTIONS} value={filter} onChange={setFilter} />
        <Button variant="quiet" disabled={entries.length === 0} onClick={clear}>
          <Trash2 size={14} aria-hidden />
          Clear
        </Button>
      </div>
      {!keepHistory && entries.length > 0 && <p className="tolvo-page-warning">Recording is off, so new captures aren't saved. Turn Keep history back on in Capture.</p>}
      <AnimatePresence>
        {selection.size > 0 && (
          <motion.div
            key="selection"
            className="tolvo-history-selection"
            initial={{ opacity: 0, y: -8 }}
            animate={{ opacity: 1, y: 0, transition: MotionPresets.springs.snappy }}
            exit={{ opacity: 0, y: -8, transition: { duration: MotionPresets.durations.base } }}
          >
            <span className="tolvo-history-selection-count">{selection.size} selected</span>
            <ActionSelect label="Copy as" items={COPY_FORMATS} onSelect={copySelection} />
            <Button variant="quiet" size="sm" onClick={forgetSelection}>
              <Trash2 size={13} aria-hidden />
              Forget
            </Button>
            <Button variant="ghost" size="sm" onClick={() => setSelection(new Set())}>
              Cancel
            </Button>
          </motion.div>
        )}
      </AnimatePresence>
      {rows.length > 0 ? (
        <>
          <p className="tolvo-history-count">{countLine(rows.length, entries.length)}</p>
          <HistoryList
            rows={rows}
            selection={selection}
            focusedId={focusedId}
            now={now}
            onFocusRow={setFocusedId}
            onToggle={toggle}
            onSelectAll={selectAll}
            onForget={forget}
          />
        </>
      ) : (
        <div className="tolvo-page-empty">
          <div className="tolvo-page-empty-title">{empty.title}</div>
          <p>{empty.hint}</p>
        </div>
      )}
    </PageFrame>
  );
}

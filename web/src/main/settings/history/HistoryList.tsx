// The captures as a list box: one focused row reached with Tab, the others with the arrow keys.
import { AnimatePresence } from "motion/react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import type { HistoryEntry } from "../../../shared/nativeRecords";
import { HistoryRow } from "./HistoryRow";

interface HistoryListProps {
  rows: readonly HistoryEntry[];
  selection: ReadonlySet<string>;
  focusedId: string | null;
  now: number;
  onFocusRow: (id: string) => void;
  onToggle: (id: string) => void;
  onSelectAll: () => void;
  onForget: (id: string) => void;
}

export function HistoryList({ rows, selection, focusedId, now, onFocusRow, onToggle, onSelectAll, onForget }: HistoryListProps) {
  const elements = useRef(new Map<string, HTMLDivElement>());
  const moved = useRef(false);

  // After an arrow key the focus follows the focused row to its element.
  useEffect(() => {
    if (!moved.current || focusedId === null) return;
    moved.current = false;
    elements.current.get(focusedId)?.focus();
  }, [focusedId]);

  const onKeyDown = (event: KeyboardEvent) => {
    // Keys pressed on a row's own buttons are theirs.
    if (!(event.target instanceof Element) || event.target.getAttribute("role") !== "option") return;
    const at = rows.findIndex((row) => row.id === focusedId);
    const focusAt = (index: number) => {
      const row = rows[index];
      if (!row) return;
      moved.current = true;
      onFocusRow(row.id);
    };
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (at < 0) focusAt(0);
      else focusAt(event.key === "ArrowDown" ? Math.min(rows.length - 1, at + 1) : Math.max(0, at - 1));
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "a") {
      event.preventDefault();
      onSelectAll();
    } else if (event.key === " " && focusedId !== null) {
      event.preventDefault();
      onToggle(focusedId);
    } else if ((event.key === "Backspace" || event.key === "Delete") && focusedId !== null) {
      event.preventDefault();
      moved.current = true;
      onForget(focusedId);
    }
  };

  return (
    <div role="listbox" aria-multiselectable="true" aria-label="Captures" className="tolvo-history-list" onKeyDown={onKeyDown}>
      <AnimatePresence initial={false}>
        {rows.map((entry) => (
          <HistoryRow
            key={entry.id}
            ref={(element) => {
              if (element) elements.current.set(entry.id, element);
              else elements.current.delete(entry.id);
            }}
            entry={entry}
            now={now}
            selected={selection.has(entry.id)}
            selecting={selection.size > 0}
            focused={entry.id === focusedId}
            onFocusRow={onFocusRow}
            onToggle={onToggle}
            onForget={onForget}
          />
        ))}
      </AnimatePresence>
    </div>
  );
}

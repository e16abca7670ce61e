// The main page's toasts: one stack at the bottom centre, every push also recorded in the notification list.
import { AnimatePresence } from "motion/react";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { appendNotification } from "./notificationStore";
import { StackLayer, StackSummary } from "./StackParts";
import { ToastCard } from "./ToastCard";
import { lifetimeOf, pushToast, stackLayout, type Toast, type ToastEntry } from "./toastStack";
import { ToastTimers } from "./toastTimers";

export type { Toast, ToastAction, ToastKind } from "./toastStack";

type Push = (toast: Toast) => void;

const ignore: Push = () => undefined;
const ToastContext = createContext<Push>(ignore);

export const useToast = (): Push => useContext(ToastContext);

export function ToastProvider({ children }: { children: ReactNode }) {
  const [entries, setEntries] = useState<ToastEntry[]>([]);
  const [expanded, setExpanded] = useState(false);
  const [heights, setHeights] = useState<ReadonlyMap<number, number>>(new Map());
  const entriesRef = useRef<ToastEntry[]>([]);
  const nextId = useRef(0);

  const commit = useCallback((next: ToastEntry[]) => {
    entriesRef.current = next;
    setEntries(next);
  }, []);
  const remove = useCallback((id: number) => commit(entriesRef.current.filter((entry) => entry.id !== id)), [commit]);

  // The timers call remove from their own timeouts only, never while rendering.
  // eslint-disable-next-line react-hooks/refs
  const [timers] = useState(() => new ToastTimers(remove));

  const dismiss = useCallback(
    (id: number) => {
      timers.forget(id);
      remove(id);
    },
    [remove, timers],
  );

  const push = useCallback<Push>(
    (toast) => {
      try {
        appendNotification(toast);
        const result = pushToast(entriesRef.current, toast, nextId.current + 1);
        if (result.id > nextId.current) nextId.current = result.id;
        for (const id of result.dropped) timers.forget(id);
        timers.start(result.id, lifetimeOf(toast));
        commit(result.entries);
      } catch {
        // a toast never breaks its caller
      }
    },
    [commit, timers],
  );

  useEffect(() => () => timers.clear(), [timers]);

  // Heights of cards that left the stack are forgotten.
  useEffect(() => {
    setHeights((old) => {
      const live = new Set(entries.map((entry) => entry.id));
      if ([...old.keys()].every((id) => live.has(id))) return old;
      return new Map([...old].filter(([id]) => live.has(id)));
    });
    if (entries.length === 0 && expanded) {
      setExpanded(false);
      timers.resume();
    }
  }, [entries, expanded, timers]);

  const measure = useCallback((id: number, height: number) => {
    setHeights((old) => (old.get(id) === height ? old : new Map(old).set(id, height)));
  }, []);

  const enter = () => {
    if (entriesRef.current.length === 0) return;
    setExpanded(true);
    timers.pause();
  };
  const leave = () => {
    setExpanded(false);
    if (timers.isPaused) timers.resume();
  };
  // The cleared cards took the pointer with them and no leave event follows, so the pause ends here.
  const clearAll = () => {
    timers.clear();
    timers.resume();
    commit([]);
    setExpanded(false);
  };

  const layout = useMemo(() => stackLayout(entries, heights, expanded), [entries, heights, expanded]);
  const placeOf = new Map(layout.places.map((place) => [place.id, place]));

  return (
    <ToastContext.Provider value={push}>
      {children}
      <section
        className="tolvo-toast-region"
        data-test="toast-region"
        aria-label="Notifications"
        aria-live="polite"
        style={{ height: layout.regionHeight }}
        onPointerEnter={enter}
        onPointerLeave={leave}
      >
        <AnimatePresence>
          {layout.summaryText !== null && layout.summaryAt !== null && <StackSummary key="summary" bottom={layout.summaryAt} text={layout.summaryText} onClear={clearAll} />}
        </AnimatePresence>
        <AnimatePresence initial={false}>
          {entries.map((entry, index) => {
            const place = placeOf.get(entry.id);
            if (!place) return null;
            return (
              <StackLayer key={entry.id} place={place} zIndex={entries.length - index}>
                <ToastCard
                  toast={entry}
                  count={entry.count}
                  clipHeight={place.clipHeight}
                  onDismiss={() => dismiss(entry.id)}
                  onHeight={(height) => measure(entry.id, height)}
                />
              </StackLayer>
            );
          })}
        </AnimatePresence>
      </section>
    </ToastContext.Provider>
  );
}

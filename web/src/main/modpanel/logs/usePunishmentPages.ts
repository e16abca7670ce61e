// The server's punishment records: the first page polled and merged, further pages on request.
import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../../api/api";
import type { PagedList, Punishment } from "../../../api/records";
import { POLL_INTERVAL_MS, readCached, writeCached } from "../../../api/responseCache";
import { logError } from "../../../shared/frontendLog";
import { startPolling } from "../../../shared/polling";
import { appendPage, mergeFirstPage } from "./logRules";

export const PAGE_SIZE = 25;
export const LOAD_ERROR = "Punishment logs could not be loaded.";

const nextCursor = (list: PagedList<Punishment>) => (list.page?.hasMore ? list.page.cursor : null);

export function usePunishmentPages(guildId: string, refreshKey: number) {
  const [records, setRecords] = useState<Punishment[] | null>(null);
  const [cursor, setCursor] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loadingMore, setLoadingMore] = useState(false);
  const [reload, setReload] = useState(0);
  const extended = useRef(false);
  const run = useRef(0);
  // Ending a run makes its late replies stale.
  const endRun = useCallback(() => {
    run.current++;
  }, []);

  useEffect(() => {
    const thisRun = ++run.current;
    const key = `punishments:${guildId}`;
    let succeeded = false;
    extended.current = false;
    setRecords(readCached<Punishment[]>(key) ?? null);
    setCursor(null);
    setError(null);
    const fetchFirst = () => {
      api.punishments.list(guildId, { limit: PAGE_SIZE }).then(
        (list) => {
          if (run.current !== thisRun) return;
          writeCached(key, list.items);
          if (succeeded && extended.current) {
            setRecords((current) => mergeFirstPage(current, list.items));
          } else {
            setRecords(list.items);
            setCursor(nextCursor(list));
          }
          succeeded = true;
          setError(null);
        },
        () => {
          if (run.current === thisRun && !succeeded) setError(LOAD_ERROR);
        },
      );
    };
    const stopPolling = startPolling(fetchFirst, POLL_INTERVAL_MS, { while: "visible" });
    return () => {
      endRun();
      stopPolling();
    };
  }, [guildId, refreshKey, reload, endRun]);

  const loadMore = useCallback(() => {
    if (cursor === null || loadingMore) return;
    const thisRun = run.current;
    setLoadingMore(true);
    api.punishments
      .list(guildId, { limit: PAGE_SIZE, cursor })
      .then(
        (list) => {
          if (run.current !== thisRun) return;
          extended.current = true;
          setRecords((current) => appendPage(current ?? [], list.items));
          setCursor(nextCursor(list));
        },
        (failure: unknown) => logError("panel", failure, "Loading more punishment logs failed"),
      )
      .finally(() => setLoadingMore(false));
  }, [guildId, cursor, loadingMore]);

  const resetToFirstPage = useCallback(() => setReload((count) => count + 1), []);

  return { records, cursor, error, loadingMore, loadMore, resetToFirstPage };
}

// One cached, shared and optionally polled service result for a component.
import { useCallback, useEffect, useRef, useState } from "react";
import { cacheGeneration, loadErrorText, readCached, shareInFlight, writeCached } from "./responseCache";
import { startPolling } from "../shared/polling";
import { keepSameContent } from "../shared/sameContent";
import { useLatest } from "../shared/useLatest";

export interface CachedResource<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  refresh: () => void;
}

interface State<T> {
  key: string | null;
  data: T | null;
  error: string | null;
  loading: boolean;
}

const emptyState = <T,>(): State<T> => ({ key: null, data: null, error: null, loading: false });
const startState = <T,>(key: string, persist: boolean): State<T> => ({
  key,
  data: readCached<T>(key, persist) ?? null,
  error: null,
  loading: true,
});

// A result that reads as the data shown keeps that data object, and a state with nothing else to change
// stays the same state, so a poll that brings nothing new renders nothing.
function settled<T>(state: State<T>, key: string, result: T): State<T> {
  const data = keepSameContent(state.key === key ? state.data : null, result);
  if (state.key === key && state.data === data && state.error === null && !state.loading) return state;
  return { key, data, error: null, loading: false };
}

export function useCachedResource<T>(
  key: string | null,
  fetch: () => Promise<T>,
  interval?: number,
  persist = false,
): CachedResource<T> {
  const [state, setState] = useState<State<T>>(() => (key === null ? emptyState() : startState(key, persist)));
  const fetchRef = useLatest(fetch);
  const target = useRef({ key, persist });
  const requests = useRef(0);

  const load = useCallback((force: boolean) => {
    const { key, persist } = target.current;
    if (key === null) return;
    const request = ++requests.current;
    const generation = cacheGeneration();
    setState((state) => (state.key === key && (force || state.data === null) ? { ...state, loading: true } : state));
    shareInFlight(key, () => fetchRef.current(), force).then(
      (result) => {
        // A result from before a sign-out belongs to the old session.
        if (cacheGeneration() === generation) writeCached(key, result, persist);
        if (request === requests.current) setState((state) => settled(state, key, result));
      },
      (error: unknown) => {
        if (request !== requests.current) return;
        setState((state) => ({ key, data: state.key === key ? state.data : null, error: loadErrorText(error), loading: false }));
      },
    );
  }, [fetchRef]);

  useEffect(() => {
    target.current = { key, persist };
    if (key === null) {
      requests.current++;
      setState(emptyState());
      return;
    }
    setState((state) => (state.key === key ? state : startState(key, persist)));
    if (!interval) {
      load(false);
      return;
    }
    return startPolling(() => load(false), interval, { while: "visible" });
  }, [key, interval, persist, load]);

  const refresh = useCallback(() => load(true), [load]);
  if (state.key !== key) return { data: null, error: null, loading: key !== null, refresh };
  return { data: state.data, error: state.error, loading: state.loading, refresh };
}

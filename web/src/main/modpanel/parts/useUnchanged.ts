// Keeps the value already shown while a newer one has the same content, so a poll that brings nothing new
// redraws nothing (every poll parses a fresh object).
import { useMemo, useRef } from "react";

export function useUnchanged<T>(value: T): T {
  const kept = useRef<{ value: T; text: string | undefined } | null>(null);
  return useMemo(() => {
    const text = JSON.stringify(value);
    if (kept.current !== null && kept.current.text === text) return kept.current.value;
    kept.current = { value, text };
    return value;
  }, [value]);
}

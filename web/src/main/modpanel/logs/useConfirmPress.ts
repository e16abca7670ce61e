// A two-press confirmation: the first press arms one item for a while, a second press on it confirms.
import { useCallback, useEffect, useRef, useState } from "react";

export const CONFIRM_MS = 3_000;

export function useConfirmPress(ms = CONFIRM_MS) {
  const [armed, setArmed] = useState<string | null>(null);
  const armedRef = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const set = useCallback((id: string | null) => {
    armedRef.current = id;
    setArmed(id);
  }, []);

  useEffect(() => () => clearTimeout(timer.current), []);

  // True when this press confirms.
  const press = useCallback(
    (id: string): boolean => {
      clearTimeout(timer.current);
      if (armedRef.current === id) {
        set(null);
        return true;
      }
      set(id);
      timer.current = setTimeout(() => set(null), ms);
      return false;
    },
    [ms, set],
  );

  return { armed, press };
}

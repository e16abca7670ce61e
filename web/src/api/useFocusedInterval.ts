// Runs a callback now and every `interval` ms while the window has focus.
import { useEffect, useRef } from "react";
import { onWindowFocusChange } from "../shared/windowFocus";

export function useFocusedInterval(callback: () => void, interval: number): void {
  const latest = useRef(callback);
  latest.current = callback;

  useEffect(() => {
    let timer: ReturnType<typeof setInterval> | null = null;
    const stop = () => {
      if (timer !== null) clearInterval(timer);
      timer = null;
    };
    const start = () => {
      stop();
      latest.current();
      timer = setInterval(() => latest.current(), interval);
    };
    start();
    const unsubscribe = onWindowFocusChange((focused) => (focused ? start() : stop()));
    return () => {
      stop();
      unsubscribe();
    };
  }, [interval]);
}

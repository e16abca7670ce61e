// Runs a callback now and every `interval` ms while the window has focus.
import { useEffect, useEffectEvent } from "react";
import { onWindowFocusChange } from "./windowFocus";

export function useFocusedInterval(callback: () => void, interval: number): void {
  const tick = useEffectEvent(callback);

  useEffect(() => {
    let timer: ReturnType<typeof setInterval> | null = null;
    const stop = () => {
      if (timer !== null) clearInterval(timer);
      timer = null;
    };
    const start = () => {
      stop();
      tick();
      timer = setInterval(() => tick(), interval);
    };
    start();
    const unsubscribe = onWindowFocusChange((focused) => (focused ? start() : stop()));
    return () => {
      stop();
      unsubscribe();
    };
  }, [interval]);
}

// Runs a callback now and every `interval` ms while the window has focus.
import { useEffect, useEffectEvent } from "react";
import { startPolling } from "./polling";

export function useFocusedInterval(callback: () => void, interval: number): void {
  const tick = useEffectEvent(callback);
  useEffect(() => startPolling(() => tick(), interval, { while: "focused" }), [interval]);
}

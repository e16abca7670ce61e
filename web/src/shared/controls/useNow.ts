import { useState } from "react";
import { useFocusedInterval } from "../useFocusedInterval";

// The current time in milliseconds, ticking only while the window has focus.
export function useNow(interval: number): number {
  const [now, setNow] = useState(Date.now);
  useFocusedInterval(() => setNow(Date.now()), interval);
  return now;
}

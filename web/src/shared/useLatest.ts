// The latest value of a render, for callbacks that outlive it (subscriptions, timers, replies). Written after
// each commit rather than during render, so a render that React throws away never leaks into them.
import { useLayoutEffect, useRef } from "react";

export function useLatest<T>(value: T): { readonly current: T } {
  const latest = useRef(value);
  useLayoutEffect(() => {
    latest.current = value;
  });
  return latest;
}

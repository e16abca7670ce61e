// Follows a shell event for as long as the component is mounted (see `followEvent`). `source` is an event
// name or a source made once, outside the component; null follows nothing. `apply` and `current` may change
// from render to render without following anew.
import { useEffect, useEffectEvent } from "react";
import { followEvent, shellEvent, type EventSource } from "./followEvent";

export function useShellEvent<T>(source: string | EventSource<T> | null, apply: (value: T) => void, current?: () => Promise<T | null>): void {
  const onValue = useEffectEvent(apply);
  const read = useEffectEvent(() => current?.() ?? Promise.resolve(null));
  const reads = current !== undefined;
  useEffect(() => {
    if (source === null) return;
    const events = typeof source === "string" ? shellEvent<T>(source) : source;
    return followEvent(events, (value) => onValue(value), reads ? () => read() : undefined);
  }, [source, reads]);
}

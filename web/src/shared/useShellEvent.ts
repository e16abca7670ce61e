// Follows a shell event for as long as the component is mounted (see `followEvent`). `source` is a source made
// once, outside the component (the checked ones are in `ShellEvents`), or a bare event name, whose payload is
// handed on unread and so only as `unknown`; null follows nothing. `apply` and `current` may change from render
// to render without following anew.
import { useEffect, useEffectEvent } from "react";
import { followEvent, type EventSource } from "./followEvent";
import { namedEvent } from "./shellEvents";

export function useShellEvent<T>(
  source: EventSource<T> | (unknown extends T ? string : never) | null,
  apply: (value: T) => void,
  current?: () => Promise<T | null>,
): void {
  const onValue = useEffectEvent(apply);
  const read = useEffectEvent(() => current?.() ?? Promise.resolve(null));
  const reads = current !== undefined;
  useEffect(() => {
    if (source === null) return;
    const events = typeof source === "string" ? (namedEvent(source) as EventSource<T>) : source;
    return followEvent(events, (value) => onValue(value), reads ? () => read() : undefined);
  }, [source, reads]);
}

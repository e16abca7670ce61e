// Follows a shell event whose subscription is only made asynchronously. Stopping before the subscription is
// made ends it as soon as it is; a subscription that fails (outside the shell, for one) leaves nothing to stop.

export type EventSource<T> = (handler: (value: T) => void) => Promise<() => void>;

// `current`, when given, fills the gap before the first event with a command's reply, asked once the event is
// followed. The reply is dropped when an event arrived first, since the event is newer, and so is null.
export function followEvent<T>(source: EventSource<T>, apply: (value: T) => void, current?: () => Promise<T | null>): () => void {
  let seen = false;
  let stopped = false;
  let unsubscribe: (() => void) | null = null;
  const subscribed = (stop: () => void) => {
    if (stopped) {
      stop();
      return;
    }
    unsubscribe = stop;
    if (current === undefined) return;
    new Promise<T | null>((resolve) => resolve(current())).then(
      (value) => {
        if (!stopped && !seen && value !== null) apply(value);
      },
      () => undefined,
    );
  };
  const deliver = (value: T) => {
    if (stopped) return;
    seen = true;
    apply(value);
  };
  // A source may also fail before it returns its promise (the window's API outside the shell throws at once).
  new Promise<() => void>((resolve) => resolve(source(deliver))).then(subscribed, () => undefined);
  return () => {
    stopped = true;
    unsubscribe?.();
  };
}

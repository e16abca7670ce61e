// Follows a shell event and fills the gap before the first one with a command's reply. The reply is
// dropped when an event arrived first, since the event is newer. Returns the stop function.
import { listen } from "@shell";

export function followEvent<T>(event: string, current: () => Promise<T | null>, apply: (value: T) => void): () => void {
  let seen = false;
  let stopped = false;
  let unlisten: (() => void) | null = null;
  void listen<T>(event, ({ payload }) => {
    if (stopped) return;
    seen = true;
    apply(payload);
  }).then(
    (stop) => {
      if (stopped) {
        stop();
        return;
      }
      unlisten = stop;
      current().then(
        (value) => {
          if (!stopped && !seen && value !== null) apply(value);
        },
        () => undefined,
      );
    },
    () => undefined,
  );
  return () => {
    stopped = true;
    unlisten?.();
  };
}

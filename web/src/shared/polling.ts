// One repeating poll, run at once and then every `interval` ms, under one of three rules:
// - "focused": only while the window has focus; losing it stops the timer, regaining it polls at once and
//   starts the timer again. The window's focus at the start is not asked, so the first poll always runs.
// - "visible": timer ticks poll only while the document is visible; the window gaining focus or the document
//   becoming visible polls at once.
// - "always": also in a hidden, unfocused window, for work the user must not miss while away.
import { onWindowFocusChange } from "./windowFocus";

export type PollWhile = "focused" | "visible" | "always";

export interface PollOptions {
  while: PollWhile;
  /** Poll at once as well as after each interval; true unless said. */
  atStart?: boolean;
}

const documentVisible = () => document.visibilityState === "visible";

/** Starts the poll; the returned function ends it with all its timers and listeners. */
export function startPolling(poll: () => void, interval: number, options: PollOptions): () => void {
  if (options.atStart ?? true) poll();
  if (options.while === "focused") return pollWhileFocused(poll, interval);
  if (options.while === "always") {
    const timer = setInterval(poll, interval);
    return () => clearInterval(timer);
  }
  const whenVisible = () => {
    if (documentVisible()) poll();
  };
  const timer = setInterval(whenVisible, interval);
  window.addEventListener("focus", poll);
  document.addEventListener("visibilitychange", whenVisible);
  return () => {
    clearInterval(timer);
    window.removeEventListener("focus", poll);
    document.removeEventListener("visibilitychange", whenVisible);
  };
}

function pollWhileFocused(poll: () => void, interval: number): () => void {
  let timer: ReturnType<typeof setInterval> | null = setInterval(poll, interval);
  const stop = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  const unsubscribe = onWindowFocusChange((focused) => {
    stop();
    if (!focused) return;
    poll();
    timer = setInterval(poll, interval);
  });
  return () => {
    stop();
    unsubscribe();
  };
}

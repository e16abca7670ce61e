// Focus changes of the window that shows this page: from the shell when inside it, else from the browser.
import { getCurrentWindow, isInShell } from "@shell";

export function onWindowFocusChange(handler: (focused: boolean) => void): () => void {
  if (!isInShell()) {
    const onFocus = () => handler(true);
    const onBlur = () => handler(false);
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", onBlur);
    };
  }
  let stopped = false;
  let unlisten: (() => void) | null = null;
  getCurrentWindow()
    .onFocusChanged((event) => handler(event.payload))
    .then((stop) => (stopped ? stop() : (unlisten = stop)))
    .catch(() => undefined);
  return () => {
    stopped = true;
    unlisten?.();
  };
}

// Focus changes of the window that shows this page: from the shell when inside it, else from the browser.
import { getCurrentWindow, isInShell } from "@shell";
import { followEvent, type EventSource } from "./followEvent";

const shellFocus: EventSource<boolean> = (handler) => getCurrentWindow().onFocusChanged((event) => handler(event.payload));

export function onWindowFocusChange(handler: (focused: boolean) => void): () => void {
  if (isInShell()) return followEvent(shellFocus, handler);
  const onFocus = () => handler(true);
  const onBlur = () => handler(false);
  window.addEventListener("focus", onFocus);
  window.addEventListener("blur", onBlur);
  return () => {
    window.removeEventListener("focus", onFocus);
    window.removeEventListener("blur", onBlur);
  };
}

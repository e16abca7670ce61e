// Focus changes of the window that shows this page: from the shell when inside it, else from the browser.
import { isInShell } from "@shell";
import { followEvent } from "./followEvent";
import { ShellEvents } from "./shellEvents";

export function onWindowFocusChange(handler: (focused: boolean) => void): () => void {
  if (isInShell()) return followEvent(ShellEvents.focusChanged, handler);
  const onFocus = () => handler(true);
  const onBlur = () => handler(false);
  window.addEventListener("focus", onFocus);
  window.addEventListener("blur", onBlur);
  return () => {
    window.removeEventListener("focus", onFocus);
    window.removeEventListener("blur", onBlur);
  };
}

// Minimize, maximize or restore, and close, for systems whose window buttons the page draws itself.
import { getCurrentWindow, isInShell } from "@shell";
import { Copy, Minus, Square, X } from "lucide-react";
import { useEffect, useState } from "react";
import { isMac } from "./titleBarInput";
import { windowOperation } from "./windowOperation";

export function WindowControls() {
  const [maximized, setMaximized] = useState(false);
  const mac = isMac();

  useEffect(() => {
    if (mac || !isInShell()) return;
    let gone = false;
    let stop: (() => void) | null = null;
    const read = () =>
      getCurrentWindow()
        .isMaximized()
        .then((value) => !gone && setMaximized(value))
        .catch(() => undefined);
    void read();
    getCurrentWindow()
      .onResized(() => void read())
      .then((unlisten) => (gone ? unlisten() : (stop = unlisten)))
      .catch(() => undefined);
    return () => {
      gone = true;
      stop?.();
    };
  }, [mac]);

  if (mac) return null;
  return (
    <div className="tolvo-window-controls" data-no-drag>
      <button type="button" aria-label="Minimize" onClick={() => windowOperation((window) => window.minimize())}>
        <Minus size={15} aria-hidden />
      </button>
      <button type="button" aria-label={maximized ? "Restore" : "Maximize"} onClick={() => windowOperation((window) => window.toggleMaximize())}>
        {maximized ? <Copy size={12} aria-hidden /> : <Square size={12} aria-hidden />}
      </button>
      <button type="button" aria-label="Close" className="tolvo-window-close" data-test="window-close" onClick={() => windowOperation((window) => window.close())}>
        <X size={15} aria-hidden />
      </button>
    </div>
  );
}

// Minimize, maximize or restore, and close, for systems whose window buttons the page draws itself.
import { getCurrentWindow } from "@shell";
import { Copy, Minus, Square, X } from "lucide-react";
import { useState } from "react";
import type { EventSource } from "../../shared/followEvent";
import { useShellEvent } from "../../shared/useShellEvent";
import { isMac } from "./titleBarInput";
import { windowOperation } from "./windowOperation";

const readMaximized = () => getCurrentWindow().isMaximized();
// Every resize may be a maximize or a restore; a failed read leaves the button as it is.
const maximizedChanges: EventSource<boolean> = (handler) =>
  getCurrentWindow().onResized(() => void readMaximized().then(handler, () => undefined));

export function WindowControls() {
  const [maximized, setMaximized] = useState(false);
  const mac = isMac();

  useShellEvent(mac ? null : maximizedChanges, setMaximized, readMaximized);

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

// Forwards every alert to the desktop while the main window is in the background; in front, the toast is enough.
import { useEffect } from "react";
import { NativeCommands } from "../../shared/nativeCommands";
import { subscribeAlerts } from "./alertBus";

export function useDesktopAlerts(enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return;
    return subscribeAlerts((event) => {
      if (document.hasFocus()) return;
      // The wrapper has logged a failure; the toast and the sound do not depend on it.
      NativeCommands.notify(event.title, event.detail, event.source).catch(() => undefined);
    });
  }, [enabled]);
}

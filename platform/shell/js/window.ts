// The window that shows this page. Operations are plugin commands, so the window's permissions decide
// which of them work.
import { notInShell, shellBridge } from "./bridge";
import { invoke } from "./core";
import { listen, type EventCallback, type UnlistenFn } from "./event";

export interface PhysicalSize {
  width: number;
  height: number;
}

// Sent by the shell to one window only.
export const FOCUS_CHANGED_EVENT = "shell://focus-changed";
export const RESIZED_EVENT = "shell://resized";

export class ShellWindow {
  constructor(readonly label: string) {}

  startDragging(): Promise<void> {
    return invoke("plugin:window|start_dragging");
  }
  minimize(): Promise<void> {
    return invoke("plugin:window|minimize");
  }
  toggleMaximize(): Promise<void> {
    return invoke("plugin:window|toggle_maximize");
  }
  close(): Promise<void> {
    return invoke("plugin:window|close");
  }
  setFocus(): Promise<void> {
    return invoke("plugin:window|set_focus");
  }
  isMaximized(): Promise<boolean> {
    return invoke("plugin:window|is_maximized");
  }
  isFocused(): Promise<boolean> {
    return invoke("plugin:window|is_focused");
  }
  onFocusChanged(handler: EventCallback<boolean>): Promise<UnlistenFn> {
    return listen<boolean>(FOCUS_CHANGED_EVENT, handler);
  }
  onResized(handler: EventCallback<PhysicalSize>): Promise<UnlistenFn> {
    return listen<PhysicalSize>(RESIZED_EVENT, handler);
  }
}

export function getCurrentWindow(): ShellWindow {
  const bridge = shellBridge();
  if (!bridge) throw new Error(notInShell);
  return new ShellWindow(bridge.label);
}

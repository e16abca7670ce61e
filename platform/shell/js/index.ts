// The page-side API of the desktop shell.
export { isInShell, notInShell, type ShellEvent } from "./bridge";
export { Channel, invoke, type InvokeArgs } from "./core";
export { emit, emitTo, listen, once, type EventCallback, type UnlistenFn } from "./event";
export { FOCUS_CHANGED_EVENT, RESIZED_EVENT, ShellWindow, getCurrentWindow, type PhysicalSize } from "./window";
export * as log from "./log";
export * as deepLink from "./deep-link";

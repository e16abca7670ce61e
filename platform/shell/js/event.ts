// Events between the back end and the pages, and between pages. Names may use letters, digits and
// "-", "/", ":", "_".
import { notInShell, shellBridge, type ShellEvent } from "./bridge";
import { invoke } from "./core";

export type EventCallback<T> = (event: ShellEvent<T>) => void;
export type UnlistenFn = () => void;

export async function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const bridge = shellBridge();
  if (!bridge) throw notInShell;
  const id = bridge.listen(event, handler as EventCallback<unknown>);
  return () => bridge.unlisten(event, id);
}

export async function once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  const unlisten = await listen<T>(event, (received) => {
    unlisten();
    handler(received);
  });
  return unlisten;
}

// To every window, this one included.
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke<null>("plugin:event|emit", { event, payload: payload ?? null });
}

// To the window with the label `target` only.
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await invoke<null>("plugin:event|emit_to", { target, event, payload: payload ?? null });
}

// The object the shell puts into every app page before the page's scripts run. Outside the shell (a plain
// browser, page tests) it is absent, and every call that needs the shell fails with `notInShell`.

export interface ShellEvent<T> {
  event: string;
  payload: T;
}

export interface ShellBridge {
  readonly label: string;
  invoke(cmd: string, payload?: unknown, options?: unknown): Promise<unknown>;
  register(handler: (value: unknown) => void, once?: boolean): number;
  unregister(id: number): void;
  listen(event: string, handler: (event: ShellEvent<unknown>) => void): number;
  unlisten(event: string, id: number): void;
}

declare global {
  interface Window {
    readonly __TOLVO_SHELL__?: ShellBridge;
  }
}

export const notInShell = "not running inside the desktop shell";

export function shellBridge(): ShellBridge | null {
  return typeof window !== "undefined" && window.__TOLVO_SHELL__ ? window.__TOLVO_SHELL__ : null;
}

export function isInShell(): boolean {
  return shellBridge() !== null;
}

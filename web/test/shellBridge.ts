// A stand-in for the object the shell puts into every page, for tests of page code inside the shell.
import { vi } from "vitest";

export interface InstalledBridge {
  invoke: ReturnType<typeof vi.fn<(cmd: string, payload?: unknown) => Promise<unknown>>>;
  handlers: Map<number, (value: unknown) => void>;
  listeners: Map<string, ((event: { event: string; payload: unknown }) => void)[]>;
  emit(event: string, payload: unknown): void;
  remove(): void;
}

export function installShellBridge(
  answer: (cmd: string, payload: unknown) => unknown | Promise<unknown> = () => null,
): InstalledBridge {
  const handlers = new Map<number, (value: unknown) => void>();
  const listeners = new Map<string, ((event: { event: string; payload: unknown }) => void)[]>();
  let nextId = 1;
  const invoke = vi.fn(async (cmd: string, payload?: unknown) => answer(cmd, payload));
  const bridge = {
    label: "main",
    invoke,
    register: (handler: (value: unknown) => void) => {
      const id = nextId++;
      handlers.set(id, handler);
      return id;
    },
    unregister: (id: number) => handlers.delete(id),
    listen: (event: string, handler: (event: { event: string; payload: unknown }) => void) => {
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return nextId++;
    },
    unlisten: () => undefined,
  };
  Object.defineProperty(window, "__TOLVO_SHELL__", { value: bridge, configurable: true });
  return {
    invoke,
    handlers,
    listeners,
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler({ event, payload })),
    remove: () => Reflect.deleteProperty(window, "__TOLVO_SHELL__"),
  };
}

// The page-side log lines the bridge received, as [level, line].
export function loggedLines(bridge: InstalledBridge): [number, string][] {
  return bridge.invoke.mock.calls
    .filter(([cmd]) => cmd === "plugin:log|log")
    .map(([, payload]) => {
      const { level, message } = payload as { level: number; message: string };
      return [level, message];
    });
}

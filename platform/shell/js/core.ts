// Commands and channels. A command resolves with the back end's JSON reply or rejects with its plain
// error text.
import { notInShell, shellBridge } from "./bridge";

export type InvokeArgs = Record<string, unknown>;

export function invoke<T>(cmd: string, args: InvokeArgs = {}, options?: Record<string, unknown>): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) return Promise.reject(notInShell);
  return bridge.invoke(cmd, args, options) as Promise<T>;
}

// A stream of messages from the back end, passed to a command as one of its arguments.
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void = () => {};

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    const bridge = shellBridge();
    this.id = bridge ? bridge.register((message) => this.onmessage(message as T), false) : 0;
  }

  // How a channel travels inside command arguments.
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }

  // Stops delivery; messages sent afterwards are dropped.
  close(): void {
    shellBridge()?.unregister(this.id);
  }
}

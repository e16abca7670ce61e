import { getCurrentWindow, isInShell, type ShellWindow } from "@shell";

// A window operation that fails changes nothing the user could act on, so its failure is dropped.
export function windowOperation(run: (window: ShellWindow) => Promise<unknown>): void {
  if (!isInShell()) return;
  run(getCurrentWindow()).catch(() => undefined);
}

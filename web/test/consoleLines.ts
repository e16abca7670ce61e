// Captures the console lines that page code writes outside the shell, as [level, line].
import { vi } from "vitest";

export function captureConsole(): [string, string][] {
  const lines: [string, string][] = [];
  const record = (level: string) => (line?: unknown) => void lines.push([level, String(line)]);
  vi.spyOn(console, "info").mockImplementation(record("info"));
  vi.spyOn(console, "warn").mockImplementation(record("warn"));
  vi.spyOn(console, "error").mockImplementation(record("error"));
  return lines;
}

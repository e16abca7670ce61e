// The pages' bridge to the application's log; outside the shell the lines go to the browser console.
import { isInShell, log as shellLog } from "@shell";
import { describeError, noticeDetail } from "./describeError";

export type LogLevel = "info" | "warn" | "error";

const SHELL_LEVELS = { info: shellLog.LogLevel.Info, warn: shellLog.LogLevel.Warn, error: shellLog.LogLevel.Error } as const;

export function log(level: LogLevel, tag: string, message: string): void {
  const line = `[${tag}] ${message}`;
  if (!isInShell()) {
    console[level](line);
    return;
  }
  try {
    shellLog.log(SHELL_LEVELS[level], line).catch(() => undefined);
  } catch {
    // logging never fails towards its caller
  }
}

export function logError(tag: string, error: unknown, context?: string): void {
  const text = describeError(error);
  log("error", tag, context ? `${context}: ${text}` : text);
}

// Messages meant for the user: the Logs page lists exactly these.
export function logNotice(title: string, error?: unknown): void {
  log("warn", "notice", error === undefined ? title : `${title}: ${noticeDetail(error)}`);
}

export { describeError, noticeDetail };

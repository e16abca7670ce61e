// The log bridge: page lines go to the application's log. Calls do not wait for the back end.
import { invoke } from "./core";

export const LogLevel = { Trace: 1, Debug: 2, Info: 3, Warn: 4, Error: 5 } as const;
export type LogLevel = (typeof LogLevel)[keyof typeof LogLevel];

export function log(level: LogLevel, message: string): Promise<void> {
  return invoke("plugin:log|log", { level, message });
}

export const trace = (message: string) => log(LogLevel.Trace, message);
export const debug = (message: string) => log(LogLevel.Debug, message);
export const info = (message: string) => log(LogLevel.Info, message);
export const warn = (message: string) => log(LogLevel.Warn, message);
export const error = (message: string) => log(LogLevel.Error, message);

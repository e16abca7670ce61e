// Logs a failing request once per new "{status} {code}", so a polling loop against a failing endpoint
// does not write a line every few seconds.
import { describeError, log } from "../shared/frontendLog";
import type { ApiError } from "./apiError";

const lastLogged = new Map<string, string>();

export function reportApiFailure(method: string, path: string, error: ApiError, cause?: unknown): ApiError {
  const key = `${method} ${path}`;
  const value = `${error.status} ${error.code}`;
  if (lastLogged.get(key) === value) return error;
  lastLogged.set(key, value);
  const suffix = cause === undefined ? "" : ` (${describeError(cause)})`;
  log(error.status === 0 || error.status >= 500 ? "error" : "warn", "api", `${key} failed: ${value}${suffix}`);
  return error;
}

export function forgetApiFailure(method: string, path: string): void {
  lastLogged.delete(`${method} ${path}`);
}

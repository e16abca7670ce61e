// Stops the pages from calling a server's game endpoints for a growing time after a key or rate-limit
// failure, answering blocked calls at once with the error that opened it.
import { log } from "../shared/frontendLog";
import type { ApiError } from "./apiError";

export const BREAKER_CODES: readonly string[] = ["ERLC_KEY_INVALID", "ERLC_SERVER_KEY_INVALID", "ERLC_KEY_MISSING", "ERLC_RATE_LIMITED"];
export const FIRST_OPEN_MS = 30_000;
export const MAX_OPEN_MS = 600_000;

interface Entry {
  error: ApiError;
  code: string;
  wait: number;
  until: number;
}

function breakerCode(error: unknown): string | null {
  if (typeof error !== "object" || error === null || !("body" in error)) return null;
  const { body } = error;
  const code = typeof body === "object" && body !== null && "code" in body ? body.code : undefined;
  return typeof code === "string" && BREAKER_CODES.includes(code) ? code : null;
}

export class ErlcCircuitBreaker {
  private readonly entries = new Map<string, Entry>();

  constructor(private readonly now: () => number = Date.now) {}

  blocked(server: string): ApiError | null {
    const entry = this.entries.get(server);
    return entry && this.now() < entry.until ? entry.error : null;
  }

  succeeded(server: string): "closed" | null {
    return this.entries.delete(server) ? "closed" : null;
  }

  failed(server: string, error: unknown): "opened" | null {
    const code = breakerCode(error);
    if (code === null) return null;
    const previous = this.entries.get(server);
    const sameCode = previous !== undefined && previous.code === code;
    const wait = sameCode ? Math.min(previous.wait * 2, MAX_OPEN_MS) : FIRST_OPEN_MS;
    this.entries.set(server, { error: error as ApiError, code, wait, until: this.now() + wait });
    return sameCode ? null : "opened";
  }

  reset(server: string): void {
    this.entries.delete(server);
  }

  async guard<T>(server: string, call: () => Promise<T>): Promise<T> {
    const blocked = this.blocked(server);
    if (blocked) throw blocked;
    let result: T;
    try {
      result = await call();
    } catch (error) {
      if (this.failed(server, error) === "opened") {
        log("warn", "api", `ER:LC requests for ${server} paused: ${breakerCode(error)}`);
      }
      throw error;
    }
    if (this.succeeded(server) === "closed") log("info", "api", `ER:LC requests for ${server} resumed`);
    return result;
  }
}

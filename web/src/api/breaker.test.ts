import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { captureConsole } from "../../test/consoleLines";
import { errorRecord } from "../../test/fakeHttp";
import { ApiError, networkError } from "./apiError";
import { ErlcCircuitBreaker } from "./breaker";

const erlcError = (code: string, status = 424) => new ApiError(status, errorRecord(code, `${code} detail`));

describe("ErlcCircuitBreaker", () => {
  let now: number;
  let breaker: ErlcCircuitBreaker;
  let captured: [string, string][];
  const lines = () => captured.map(([level, line]) => `${level} ${line}`);
  beforeEach(() => {
    now = 1_000_000;
    breaker = new ErlcCircuitBreaker(() => now);
    captured = captureConsole();
  });
  afterEach(() => vi.restoreAllMocks());

  const failWith = (error: unknown, server = "100") => breaker.guard(server, () => Promise.reject(error)).catch((e: unknown) => e);
  const succeed = (server = "100") => breaker.guard(server, () => Promise.resolve("ok"));

  it("pauses on a key error, answers blocked calls with the same error, and lets the call at `until` through", async () => {
    const error = erlcError("ERLC_KEY_MISSING");
    expect(await failWith(error)).toBe(error);
    expect(lines()).toEqual(["warn [api] ER:LC requests for 100 paused: ERLC_KEY_MISSING"]);
    const call = vi.fn(() => Promise.resolve("ok"));
    now += 29_999;
    expect(await breaker.guard("100", call).catch((e: unknown) => e)).toBe(error);
    expect(call).not.toHaveBeenCalled();
    now += 1;
    expect(await breaker.guard("100", call)).toBe("ok");
    expect(lines()).toContain("info [api] ER:LC requests for 100 resumed");
  });

  it("doubles the open time for the same code up to ten minutes, and starts again for another code", async () => {
    const waits: number[] = [];
    for (let i = 0; i < 7; i++) {
      await failWith(erlcError("ERLC_KEY_MISSING"));
      let wait = 0;
      while (breaker.blocked("100")) {
        wait += 1000;
        now += 1000;
      }
      waits.push(wait);
    }
    expect(waits).toEqual([30_000, 60_000, 120_000, 240_000, 480_000, 600_000, 600_000]);
    expect(lines()).toHaveLength(1);
    await failWith(erlcError("ERLC_RATE_LIMITED", 429));
    now += 29_999;
    expect(breaker.blocked("100")?.code).toBe("ERLC_RATE_LIMITED");
    now += 1;
    expect(breaker.blocked("100")).toBeNull();
    expect(lines()).toEqual([
      "warn [api] ER:LC requests for 100 paused: ERLC_KEY_MISSING",
      "warn [api] ER:LC requests for 100 paused: ERLC_RATE_LIMITED",
    ]);
  });

  it("is neither opened nor closed by other failures", async () => {
    await failWith(erlcError("SERVER_ERROR", 500));
    await failWith(networkError());
    expect(breaker.blocked("100")).toBeNull();
    await failWith(erlcError("ERLC_KEY_INVALID"));
    now += 30_000;
    await failWith(networkError());
    await failWith(erlcError("ERLC_KEY_INVALID"));
    now += 59_999;
    expect(breaker.blocked("100")?.code).toBe("ERLC_KEY_INVALID");
    expect(lines()).toHaveLength(1);
  });

  it("logs resumed once, and nothing on a silent reset", async () => {
    await failWith(erlcError("ERLC_SERVER_KEY_INVALID"));
    now += 30_000;
    await succeed();
    await succeed();
    expect(lines().filter((line) => line.includes("resumed"))).toHaveLength(1);
    await failWith(erlcError("ERLC_SERVER_KEY_INVALID"));
    breaker.reset("100");
    expect(await succeed()).toBe("ok");
    expect(lines().filter((line) => line.includes("resumed"))).toHaveLength(1);
  });

  it("keeps servers apart", async () => {
    await failWith(erlcError("ERLC_KEY_MISSING"), "100");
    expect(await succeed("200")).toBe("ok");
    expect(breaker.blocked("100")).not.toBeNull();
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { captureConsole } from "../../test/consoleLines";
import { envelope, errorRecord, fakeHttp, jsonReply, neverUntilAborted, pushedBody } from "../../test/fakeHttp";
import { anything } from "../shared/checks";
import { ApiError } from "./apiError";
import { ApiTransport, queryText } from "./transport";

const BASE = "https://api.example.test";
let consoleLines: [string, string][];

beforeEach(() => {
  consoleLines = captureConsole();
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("requests", () => {
  it("share a GET in flight between callers of the same session, and only while it runs", async () => {
    let token = "t1";
    const replies: ((response: Response) => void)[] = [];
    const { http, sent } = fakeHttp(() => new Promise((resolve) => replies.push(resolve)));
    const transport = new ApiTransport(BASE, () => token, http);
    const first = transport.request({ method: "GET", path: "/v1/oauth/servers" }, anything);
    const second = transport.request({ method: "GET", path: "/v1/oauth/servers" }, anything);
    token = "t2";
    const otherSession = transport.request({ method: "GET", path: "/v1/oauth/servers" }, anything);
    expect(sent).toHaveLength(2);
    expect(sent.map((request) => request.init.headers["x-session"])).toEqual(["t1", "t2"]);
    replies[0]?.(envelope(["mine"]));
    replies[1]?.(envelope(["theirs"]));
    const [a, b, c] = await Promise.all([first, second, otherSession]);
    expect(a).toBe(b);
    expect(c.data).toEqual(["theirs"]);
    const third = transport.request({ method: "GET", path: "/v1/oauth/servers" }, anything);
    expect(sent).toHaveLength(3);
    replies[2]?.(envelope([]));
    await third;
  });

  it("always send POSTs, with content-type only when there is a body", async () => {
    const { http, sent } = fakeHttp(() => new Response(null, { status: 204 }));
    const transport = new ApiTransport(BASE, () => null, http);
    const body = { userId: "1" };
    const replies = await Promise.all([
      transport.request({ method: "POST", path: "/v1/servers/1/shifts", body, idempotencyKey: "k1" }, anything),
      transport.request({ method: "POST", path: "/v1/servers/1/shifts", body }, anything),
      transport.request({ method: "POST", path: "/v1/oauth/logout" }, anything),
    ]);
    expect(sent.map((request) => request.init.headers)).toEqual([
      { accept: "application/json", "content-type": "application/json", "idempotency-key": "k1" },
      { accept: "application/json", "content-type": "application/json" },
      { accept: "application/json" },
    ]);
    expect(sent[0]?.init.body).toBe('{"userId":"1"}');
    expect(sent[2]?.init.body).toBeUndefined();
    expect(replies[2]?.data).toBeUndefined();
    expect(typeof replies[2]?.timestamp).toBe("string");
  });

  it.each([
    [{ username: "a b", limit: 25, cursor: undefined }, "?username=a+b&limit=25"],
    [{}, ""],
    [undefined, ""],
    [{ ids: "1,2,3", flag: null }, "?ids=1%2C2%2C3&flag=null"],
  ])("serialise the query %j as %s", (query, text) => {
    expect(queryText(query)).toBe(text);
  });

  it("send the connect time-out and no session header for an empty token", async () => {
    const { http, sent } = fakeHttp(() => envelope(null));
    await new ApiTransport(BASE, () => "", http).request({ method: "GET", path: "/v1/meta" }, anything);
    expect(sent[0]?.url).toBe(`${BASE}/v1/meta`);
    expect(sent[0]?.init.connectTimeout).toBe(10_000);
    expect(sent[0]?.init.headers).toEqual({ accept: "application/json" });
  });
});

describe("failures", () => {
  it("take the service's error record whole", async () => {
    const record = errorRecord("UNAUTHORIZED", "Sign in again.");
    const { http } = fakeHttp(() => jsonReply(401, record));
    const error = await new ApiTransport(BASE, () => "t", http).request({ method: "GET", path: "/v1/a401" }, anything).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 401, message: "Sign in again.", body: record, code: "UNAUTHORIZED" });
    expect(consoleLines).toEqual([["warn", "[api] GET /v1/a401 failed: 401 UNAUTHORIZED"]]);
  });

  it("turn a proxy's HTML page into an unexpected response, logged as an error", async () => {
    const { http } = fakeHttp(() => new Response("<html>Bad gateway</html>", { status: 502, statusText: "Bad Gateway" }));
    const error = await new ApiTransport(BASE, () => null, http).request({ method: "GET", path: "/v1/a502" }, anything).catch((e: unknown) => e);
    expect(error).toMatchObject({ status: 502, code: "UNEXPECTED_RESPONSE", message: "Unexpected response from Tolvo" });
    expect((error as ApiError).body.error).toBe("Bad Gateway");
    expect(consoleLines).toEqual([["error", "[api] GET /v1/a502 failed: 502 UNEXPECTED_RESPONSE"]]);
  });

  it("log a repeating failure once, again after a success, and a changed failure at once", async () => {
    const replies = [503, 503, 503, 200, 503, 500];
    const { http } = fakeHttp(() => {
      const status = replies.shift() ?? 200;
      return status === 200 ? envelope(1) : jsonReply(status, errorRecord(`E${status}`, "down"));
    });
    const transport = new ApiTransport(BASE, () => null, http);
    for (let i = 0; i < 6; i++) await transport.request({ method: "GET", path: "/v1/flaky", query: { n: i } }, anything).catch(() => undefined);
    expect(consoleLines).toEqual([
      ["error", "[api] GET /v1/flaky failed: 503 E503"],
      ["error", "[api] GET /v1/flaky failed: 503 E503"],
      ["error", "[api] GET /v1/flaky failed: 500 E500"],
    ]);
  });

  it("end a reply that takes longer than 20 s as a network error with its cause", async () => {
    vi.useFakeTimers();
    const { http } = fakeHttp((_url, init) => neverUntilAborted(init));
    const pending = new ApiTransport(BASE, () => null, http).request({ method: "GET", path: "/v1/slow" }, anything).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(19_999);
    expect(consoleLines).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(await pending).toMatchObject({ status: 0, code: "NETWORK_ERROR", message: "Tolvo could not be reached" });
    expect(consoleLines).toEqual([["error", "[api] GET /v1/slow failed: 0 NETWORK_ERROR (AbortError: This operation was aborted)"]]);
  });

  it.each<[string, string, unknown]>([
    ["null", "/v1/null", null],
    ["a list", "/v1/list", [1, 2]],
    ["an envelope whose page is of another shape", "/v1/page", { data: [], page: { hasMore: "yes", cursor: null } }],
  ])("refuse a 2xx body of %s as an unexpected response, logged", async (_, path, body) => {
    const { http } = fakeHttp(() => jsonReply(200, body));
    const error = await new ApiTransport(BASE, () => null, http).request({ method: "GET", path }, anything).catch((e: unknown) => e);
    expect(error).toMatchObject({ status: 200, code: "UNEXPECTED_RESPONSE" });
    expect(consoleLines).toEqual([["warn", `[api] GET ${path} failed: 200 UNEXPECTED_RESPONSE`]]);
  });

  it("surface a 2xx body that is not JSON as a decoding error, unlogged", async () => {
    const { http } = fakeHttp(() => new Response("{broken", { status: 200 }));
    const error = await new ApiTransport(BASE, () => null, http).request({ method: "GET", path: "/v1/broken" }, anything).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
    expect(consoleLines).toEqual([]);
  });
});

describe("the live event stream", () => {
  it("delivers frames across chunks in order, then reports its end once", async () => {
    const body = pushedBody();
    const { http, sent } = fakeHttp(() => body.response);
    const events: unknown[] = [];
    const errors: ApiError[] = [];
    new ApiTransport(BASE, () => "t", http).stream("/v1/servers/1/events/stream", (e) => events.push(e), (e) => errors.push(e));
    await settle();
    expect(sent[0]?.init.headers).toEqual({ accept: "text/event-stream", "x-session": "t" });
    body.push('event: join\r\ndata: {"player":');
    body.push('{"id":1,"username":"Ana"}}\r');
    body.push("\n\r\nevent: heartbeat\ndata: {}\n\n");
    body.end();
    await vi.waitFor(() => expect(errors).toHaveLength(1));
    expect(events).toEqual([
      { event: "join", data: { player: { id: 1, username: "Ana" } } },
      { event: "heartbeat", data: {} },
    ]);
    expect(errors[0]).toMatchObject({ code: "STREAM_CLOSED", status: 0, message: "The live feed closed" });
    expect(consoleLines).toEqual([]);
  });

  it("reports a lost connection as a network error, logged under STREAM", async () => {
    const body = pushedBody();
    const { http } = fakeHttp(() => body.response);
    const errors: ApiError[] = [];
    new ApiTransport(BASE, () => null, http).stream("/v1/servers/2/events/stream", () => undefined, (e) => errors.push(e));
    await settle();
    body.fail(new TypeError("connection reset"));
    await vi.waitFor(() => expect(errors).toHaveLength(1));
    expect(errors[0]?.code).toBe("NETWORK_ERROR");
    expect(consoleLines).toEqual([["error", "[api] STREAM /v1/servers/2/events/stream failed: 0 NETWORK_ERROR (TypeError: connection reset)"]]);
  });

  it("ends a stream whose event handler throws, letting go of its request", async () => {
    const body = pushedBody();
    const { http, sent } = fakeHttp(() => body.response);
    const errors: ApiError[] = [];
    const onEvent = vi.fn(() => {
      throw new Error("handler broke");
    });
    new ApiTransport(BASE, () => null, http).stream("/v1/servers/5/events/stream", onEvent, (e) => errors.push(e));
    await settle();
    body.push("event: join\ndata: {}\n\nevent: leave\ndata: {}\n\n");
    await vi.waitFor(() => expect(errors).toHaveLength(1));
    expect(onEvent).toHaveBeenCalledTimes(1);
    expect(errors[0]?.code).toBe("NETWORK_ERROR");
    expect(sent[0]?.init.signal.aborted).toBe(true);
    await vi.waitFor(() => expect(body.cancelled()).toBe(true));
  });

  it("reports a refused stream with the reply's error", async () => {
    const { http } = fakeHttp(() => jsonReply(403, errorRecord("FORBIDDEN", "Not staff here.")));
    const errors: ApiError[] = [];
    new ApiTransport(BASE, () => null, http).stream("/v1/servers/3/events/stream", () => undefined, (e) => errors.push(e));
    await vi.waitFor(() => expect(errors).toHaveLength(1));
    expect(errors[0]).toMatchObject({ status: 403, code: "FORBIDDEN" });
    expect(consoleLines).toEqual([["warn", "[api] STREAM /v1/servers/3/events/stream failed: 403 FORBIDDEN"]]);
  });

  it.each(["before", "after"])("reports nothing when closed %s the reply", async (when) => {
    const body = pushedBody();
    let answer!: (response: Response) => void;
    const { http, sent } = fakeHttp(() => new Promise((resolve) => (answer = resolve)));
    const onEvent = vi.fn();
    const onError = vi.fn();
    const handle = new ApiTransport(BASE, () => null, http).stream("/v1/servers/4/events/stream", onEvent, onError);
    await settle();
    if (when === "after") answer(body.response);
    await settle();
    handle.close();
    if (when === "before") answer(body.response);
    body.push("event: join\ndata: {}\n\n");
    await settle();
    await settle();
    expect(sent[0]?.init.signal.aborted).toBe(true);
    expect(onEvent).not.toHaveBeenCalled();
    expect(onError).not.toHaveBeenCalled();
    expect(consoleLines).toEqual([]);
  });
});

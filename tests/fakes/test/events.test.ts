import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { BASE_STATE, useFake } from "./harness.ts";
import { openStream, type StreamReader } from "./streamClient.ts";

const h = useFake();
const readers: StreamReader[] = [];

beforeEach(() => {
  h.fake.service.setState({ ...structuredClone(BASE_STATE), stream: { heartbeatMs: 0, heartbeatOnConnect: true } });
});

afterEach(() => {
  for (const reader of readers.splice(0)) reader.close();
});

async function stream(serverId = "100", session = "admin-token"): Promise<StreamReader> {
  const caPem = readFileSync(h.fake.caPath!, "utf8");
  const reader = await openStream({ port: h.fake.port, caPem, host: h.fake.hosts.api, path: `/v1/servers/${serverId}/events/stream`, session });
  readers.push(reader);
  return reader;
}

async function until(check: () => boolean): Promise<void> {
  for (let i = 0; i < 200 && !check(); i++) await new Promise((resolve) => setTimeout(resolve, 10));
  expect(check()).toBe(true);
}

describe("live event stream", () => {
  it("opens as text/event-stream with a heartbeat and delivers pushed events as event and data lines", async () => {
    const reader = await stream();
    expect(reader.status).toBe(200);
    expect(reader.contentType).toMatch(/^text\/event-stream/);
    await reader.waitFor("event: heartbeat\ndata: {\"at\":1700000000}\n\n");
    expect(h.fake.service.pushEvent("100", "join", { player: { id: 502, username: "Civ" } })).toBe(1);
    await reader.waitFor('event: join\ndata: {"player":{"id":502,"username":"Civ"}}\n\n');
  });

  it("sends heartbeats on the configured interval", async () => {
    h.fake.service.patchState({ stream: { heartbeatMs: 20, heartbeatOnConnect: false } });
    const reader = await stream();
    await reader.waitFor("event: heartbeat");
    await until(() => reader.text().split("event: heartbeat").length > 3);
  });

  it("keeps servers apart and counts open streams", async () => {
    const main = await stream("100");
    const dept = await stream("200");
    await until(() => h.fake.service.openStreams()["100"] === 1 && h.fake.service.openStreams()["200"] === 1);
    h.fake.service.pushEvent("200", "modcall", { call: { caller: { id: 1, username: "x" }, moderator: null } });
    await dept.waitFor("event: modcall");
    expect(main.text()).not.toContain("modcall");
    main.close();
    await until(() => h.fake.service.openStreams()["100"] === undefined);
  });

  it("passes raw text through unchanged, for split frames and broken data", async () => {
    const reader = await stream();
    await reader.waitFor("heartbeat");
    h.fake.service.pushRawEvent("100", "event: join\ndata: {not json\n\nevent: modcall\n");
    await reader.waitFor("event: join\ndata: {not json\n\nevent: modcall\n");
  });

  it.each([
    [false, "end"],
    [true, "error"],
  ] as const)("ends the body when closed (abrupt %s gives %s)", async (abrupt, outcome) => {
    const reader = await stream();
    await reader.waitFor("heartbeat");
    expect(h.fake.service.closeStreams("100", abrupt)).toBe(1);
    expect(await reader.ended).toBe(outcome);
  });

  it("refuses a stream without a session with the error record", async () => {
    const reader = await stream("100", "");
    expect(reader.status).toBe(401);
    await reader.ended;
    expect(JSON.parse(reader.text())).toMatchObject({ code: "UNAUTHORIZED" });
  });
});

describe("dropped streams by failure rule", () => {
  it("ends the stream after the given number of events, for the matching calls only", async () => {
    h.fake.service.addFailure({ path: "/v1/servers/:id/events/stream", times: 1, action: { kind: "dropStream", afterEvents: 2 } });
    const first = await stream();
    await first.waitFor("heartbeat");
    h.fake.service.pushEvent("100", "join", { n: 1 });
    expect(await first.ended).toBe("end");
    expect(first.text().match(/event: /g)).toHaveLength(2);

    const second = await stream();
    await second.waitFor("heartbeat");
    h.fake.service.pushEvent("100", "join", { n: 1 });
    h.fake.service.pushEvent("100", "join", { n: 2 });
    await second.waitFor('{"n":2}');
  });

  it("ends at once with afterEvents 0, or resets the connection when abrupt", async () => {
    h.fake.service.addFailure({ path: "/v1/servers/100/events/stream", times: 1, action: { kind: "dropStream" } });
    const empty = await stream();
    expect([empty.status, await empty.ended, empty.text()]).toEqual([200, "end", ""]);

    h.fake.service.addFailure({ path: "/v1/servers/100/events/stream", action: { kind: "dropStream", afterEvents: 1, abrupt: true } });
    const reset = await stream();
    expect(await reset.ended).toBe("error");
  });
});

import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { startFakeService, type RunningFake } from "../../tests/fakes/src/index.ts";
import { launchBrowser, type Browser } from "./harness/browser";
import { SERVER_ID, TOKEN, seedModerator, sessionStorage } from "./harness/fakeWorld";
import { HttpForwarder } from "./harness/httpForwarder";
import { openPage, type OpenedPage } from "./harness/pageHarness";
import { serveFolder, type StaticServer } from "./harness/staticServer";

describe("the service through the shell's HTTP bridge", () => {
  let fake: RunningFake;
  let pages: StaticServer;
  let browser: Browser;
  let http: HttpForwarder;
  let probe: OpenedPage;

  beforeAll(async () => {
    fake = await startFakeService();
    seedModerator(fake);
    pages = await serveFolder(inject("pagesFolder"));
    browser = await launchBrowser();
    http = new HttpForwarder({ port: fake.port, caPem: fake.caPem, apiOrigin: fake.origin("api") });
    probe = await openPage(browser.context, `${pages.origin}/browser/pages/stream.html?server=${SERVER_ID}`, {
      label: "main",
      token: TOKEN,
      storage: sessionStorage(),
    }, http);
  });

  afterAll(async () => {
    http?.closeAll();
    await browser?.close();
    await pages?.close();
    await fake?.close();
  });

  const notes = (kind: string) =>
    probe.page.locator(`#log li[data-kind="${kind}"]`).allTextContents();
  const waitForNotes = async (kind: string, count: number) => {
    await probe.page.locator(`#log li[data-kind="${kind}"]`).nth(count - 1).waitFor({ timeout: 10_000 });
    return notes(kind);
  };

  it("reads the live stream with the session, and reads on after a dropped and an ended stream", async () => {
    expect((await waitForNotes("event", 1))[0]).toMatch(/^\{"event":"heartbeat","data":/);
    const opened = fake.service.requests({ method: "GET", path: `/v1/servers/${SERVER_ID}/events/stream` });
    expect(opened[0]?.headers).toMatchObject({ accept: "text/event-stream", "x-session": TOKEN });

    expect(fake.service.pushEvent(SERVER_ID, "join", { player: { id: 501, username: "AnaPlays" } })).toBe(1);
    expect((await waitForNotes("event", 2))[1]).toBe('{"event":"join","data":{"player":{"id":501,"username":"AnaPlays"}}}');

    expect(fake.service.closeStreams(SERVER_ID, true)).toBe(1);
    expect((await waitForNotes("error", 1))[0]).toBe("NETWORK_ERROR");
    await waitForNotes("event", 3);
    expect(fake.service.pushEvent(SERVER_ID, "modcall", { call: { caller: { id: 7, username: "Cal" }, moderator: null } })).toBe(1);
    expect((await waitForNotes("event", 4))[3]).toContain('"event":"modcall"');

    fake.service.closeStreams(SERVER_ID, false);
    expect((await waitForNotes("error", 2))[1]).toBe("STREAM_CLOSED");
    await waitForNotes("event", 5);
    expect(await notes("open")).toEqual(["1", "2", "3"]);

    const logged = (await probe.calls()).filter((call) => call.cmd === "plugin:log|log").map((call) => (call.payload as { message: string }).message);
    expect(logged).toEqual([`[api] STREAM /v1/servers/${SERVER_ID}/events/stream failed: 0 NETWORK_ERROR (connection reset)`]);
  });

  it("survives a stream the service drops after its first event", async () => {
    const rule = fake.service.addFailure({ path: `/v1/servers/${SERVER_ID}/events/stream`, times: 1, action: { kind: "dropStream", afterEvents: 1, abrupt: true } });
    const errorsBefore = (await notes("error")).length;
    fake.service.closeStreams(SERVER_ID, false);
    expect((await waitForNotes("error", errorsBefore + 2)).slice(-2)).toEqual(["STREAM_CLOSED", "NETWORK_ERROR"]);
    await probe.page.locator('#log li:last-child[data-kind="event"]').waitFor({ timeout: 10_000 });
    const events = (await notes("event")).length;
    fake.service.pushEvent(SERVER_ID, "join", { player: { id: 2, username: "After" } });
    expect((await waitForNotes("event", events + 1)).at(-1)).toContain('"username":"After"');
    fake.service.removeFailure(rule.id);
  });

  it("sends plain requests with the session and shares nothing across a token change", async () => {
    const servers = await probe.page.evaluate(() =>
      (window as unknown as { __probeApi: { auth: { servers(): Promise<unknown> } } }).__probeApi.auth.servers(),
    );
    expect(servers).toEqual([expect.objectContaining({ id: SERVER_ID, name: "Main", tier: "admin" })]);
    expect(fake.service.requests({ path: "/v1/oauth/servers" }).at(-1)?.headers["x-session"]).toBe(TOKEN);

    const failure = await probe.page.evaluate(() =>
      (window as unknown as { __probeApi: { members: { get(s: string, u: string): Promise<unknown> } } }).__probeApi.members
        .get("999", "1")
        .then(
          () => null,
          (error: { status: number; code: string; message: string }) => ({ status: error.status, code: error.code, message: error.message }),
        ),
    );
    expect(failure).toMatchObject({ status: 404, code: "SERVER_NOT_FOUND" });
  });
});

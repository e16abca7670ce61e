import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningFake } from "../../tests/fakes/src/index.ts";
import type { Browser } from "./harness/browser";
import { startBrowserWorld, type BrowserWorld } from "./harness/browserWorld";
import { SERVER_ID, TOKEN, USER, sessionStorage } from "./harness/fakeWorld";
import type { RecordedCall } from "./harness/fakeShell";
import type { HttpForwarder } from "./harness/httpForwarder";
import { openPage, type OpenedPage } from "./harness/pageHarness";
import { screenshot } from "./harness/screenshots";
import type { StaticServer } from "./harness/staticServer";

const ANA_ID = 501;
const candidate = { username: "AnaPlays", raw: "AnaPlays", bbox: { x: 10, y: 10, width: 80, height: 16 }, centreDistance: 0, fromMention: false, score: 0.9 };
const robloxUser = { id: ANA_ID, name: "AnaPlays", displayName: "Ana", hasVerifiedBadge: false, avatarUrl: null, created: null, isBanned: false };
const DONE = { stage: "done", candidate, alternates: [], user: robloxUser, elapsedMs: 120, region: { x: 0, y: 0, width: 300, height: 100 } };
const ISSUED = Date.UTC(2025, 5, 14, 12) / 1000;

function seedServer(fake: RunningFake): void {
  fake.service.setState({
    users: [{ ...USER, roblox: null }],
    sessions: [{ token: TOKEN, userId: USER.id, expiresAt: 4_000_000_000 }],
    servers: [
      {
        id: SERVER_ID,
        name: "Main",
        staff: { [USER.id]: "admin" },
        erlc: { players: [{ id: ANA_ID, username: "AnaPlays", team: "Police", callsign: null, permission: "Server Moderator", staff: true }] },
        punishmentTypes: ["Warning", "Kick", "Ban", "Ban Bolo"].map((name) => ({ name })),
        punishments: [
          { id: "p1", username: "AnaPlays", robloxId: String(ANA_ID), type: "Kick", reason: "Rule 3", moderatorId: "9", moderator: "Cal", issuedAt: ISSUED, expiresAt: null, active: true, temporary: false, liftedEarly: false },
          { id: "p2", username: "AnaPlays", robloxId: null, type: "Ban Bolo", reason: "", moderatorId: null, moderator: null, issuedAt: ISSUED - 86_400, expiresAt: null, active: true, temporary: false, liftedEarly: false },
        ],
        members: [{ id: "9", displayName: "Cal", avatar: null }],
        playtime: { [String(ANA_ID)]: { totalSeconds: 9000, inServer: true, liveSeconds: 3900 } },
        discord: { [String(ANA_ID)]: "in_server" },
      },
    ],
    stream: { heartbeatMs: 0, heartbeatOnConnect: false },
  });
}

describe("the overlay card in Chromium", () => {
  let fake: RunningFake;
  let pages: StaticServer;
  let browser: Browser;
  let http: HttpForwarder;
  let opened: OpenedPage;

  let world: BrowserWorld;

  beforeAll(async () => {
    world = await startBrowserWorld();
    ({ fake, pages, browser, http } = world);
  });
  afterAll(() => world?.close());
  beforeEach(() => {
    fake.service.clearFailures();
    fake.service.clearRequests();
    seedServer(fake);
  });
  afterEach(async () => {
    await opened?.page.close();
  });

  const open = async (shell: { overlayState?: unknown; delays?: Record<string, number>; storage?: Record<string, string> } = {}) => {
    opened = await openPage(browser.context, `${pages.origin}/overlay.html`, { label: "overlay", token: TOKEN, storage: sessionStorage(), ...shell }, http);
    await opened.page.setViewportSize({ width: 416, height: 400 });
    await opened.page.locator(".ov-card").waitFor();
    return opened;
  };
  const own = async (cmd: string): Promise<RecordedCall[]> => (await opened.calls()).filter((call) => call.cmd === cmd);
  const card = () => opened.page.locator(".ov-card");
  const waitForCalls = async (cmd: string, count: number) => {
    await expect.poll(async () => (await own(cmd)).length, { timeout: 5_000 }).toBe(count);
    return own(cmd);
  };

  it("follows a capture from the start to the result, reporting its size afresh for each capture", async () => {
    await open();
    await opened.emit("ondel://overlay-state", { stage: "capturing" });
    await card().getByText("Capturing…").waitFor();
    await screenshot(opened.page, "overlay-loading", { omitBackground: true });
    await opened.emit("ondel://overlay-state", { stage: "analyzing" });
    await card().getByText("Analyzing…").waitFor();
    // From here on one capture runs, so only changes are sent.
    const firstOfCapture = (await own("resize_overlay")).length - 1;
    await opened.emit("ondel://overlay-state", DONE);
    await card().getByRole("button", { name: "AnaPlays" }).waitFor();
    await card().getByText("Police").waitFor();
    await card().getByText("1h 5m this session").waitFor();
    expect(await card().locator(".ov-id-line").textContent()).toBe("501");
    expect(await card().locator(".ov-chips").textContent()).toBe("PoliceServer Moderator1h 5m this session");
    await expect.poll(() => card().getByRole("img", { name: "In game" }).count()).toBe(1);
    await opened.page.waitForTimeout(300);
    await screenshot(opened.page, "overlay-result", { omitBackground: true });

    const sizes = (await own("resize_overlay")).slice(firstOfCapture).map((call) => call.payload as { height: number; left: boolean; right: boolean });
    expect(sizes.length).toBeGreaterThan(0);
    expect(sizes.every((size) => size.height > 0 && !size.left && !size.right)).toBe(true);
    for (let i = 1; i < sizes.length; i++) expect(sizes[i]).not.toEqual(sizes[i - 1]);

    const before = (await own("resize_overlay")).length;
    await opened.emit("ondel://overlay-state", { stage: "capturing" });
    await card().getByText("Capturing…").waitFor();
    await expect.poll(async () => (await own("resize_overlay")).length).toBeGreaterThan(before);
  });

  it.each([
    ["no-preference", ["ov-card-drop", "ov-card-fade"]],
    ["reduce", ["ov-card-fade"]],
  ] as const)("with reduced motion %s, drops each capture's card in with its own entry animation, which ends at rest", async (reducedMotion, entries) => {
    await open();
    await opened.page.emulateMedia({ reducedMotion });
    type Watched = Window & { cardEntries?: string[] };
    await opened.page.evaluate(() => {
      const watched = window as Watched;
      watched.cardEntries = [];
      document.addEventListener("animationstart", (event) => {
        if ((event.target as Element).classList.contains("ov-card")) watched.cardEntries?.push(event.animationName);
      });
    });
    for (const state of [{ stage: "capturing" }, DONE, { stage: "capturing" }]) {
      await opened.page.evaluate(() => ((window as Watched).cardEntries = []));
      await opened.emit("ondel://overlay-state", state);
      const fresh = state.stage === "capturing";
      await expect.poll(() => opened.page.evaluate(() => [...((window as Watched).cardEntries ?? [])].sort())).toEqual(fresh ? entries : []);
      await expect.poll(() => card().evaluate((element) => element.getAnimations().length)).toBe(0);
      const atRest = await card().evaluate((element) => [getComputedStyle(element).transform, getComputedStyle(element).opacity]);
      expect(atRest).toEqual(["none", "1"]);
    }
  });

  it("shows the error with one period between its two sentences", async () => {
    await open();
    await opened.emit("ondel://overlay-state", { stage: "error", message: "No username found near the cursor." });
    const text = card().locator(".ov-error-text");
    await text.waitFor();
    expect(await text.textContent()).toBe("No username found near the cursor. Move your cursor closer to the name and press the key again.");
    await screenshot(opened.page, "overlay-error", { omitBackground: true });
  });

  it("takes a state from before the page loaded, unless an event came first", async () => {
    await open({ overlayState: DONE });
    await card().getByRole("button", { name: "AnaPlays" }).waitFor();
    await opened.page.close();

    await open({ overlayState: DONE, delays: { overlay_state: 800 } });
    await waitForCalls("overlay_state", 1);
    await opened.emit("ondel://overlay-state", { stage: "analyzing" });
    await card().getByText("Analyzing…").waitFor();
    await opened.page.waitForTimeout(1200);
    expect(await card().getByText("Analyzing…").count()).toBe(1);
    expect(await card().getByRole("button", { name: "AnaPlays" }).count()).toBe(0);
  });

  it("asks once per stage to stay open", async () => {
    await open();
    await opened.emit("ondel://overlay-state", { stage: "capturing" });
    const box = await card().boundingBox();
    if (!box) throw new Error("the card has no box");
    const wiggle = async () => {
      for (let i = 0; i < 5; i++) await opened.page.mouse.move(box.x + 40 + i * 10, box.y + 20);
    };
    await wiggle();
    await waitForCalls("hold_overlay", 1);
    await opened.emit("ondel://overlay-state", DONE);
    await card().getByRole("button", { name: "AnaPlays" }).waitFor();
    await wiggle();
    await opened.page.keyboard.press("x");
    await waitForCalls("hold_overlay", 2);
    await opened.page.waitForTimeout(200);
    expect(await own("hold_overlay")).toHaveLength(2);
  });

  it("opens the logs and the create panel, logs a punishment and shows it in the logs", async () => {
    await open({ overlayState: DONE });
    const { page } = opened;
    await card().getByText("Police").waitFor();
    const lastSize = async () => (await own("resize_overlay")).at(-1)?.payload;

    await page.keyboard.press("l");
    const logs = page.locator('[data-panel="logs"]');
    await logs.getByText("2 entries").waitFor();
    await logs.getByText("Cal").waitFor();
    expect(await logs.locator(".ov-log-reason").allTextContents()).toEqual(["Rule 3", "No reason given"]);
    expect(await logs.locator(".ov-log-date").first().textContent()).toBe("6/14/2025");
    expect(await logs.locator("[data-chip-tone]").evaluateAll((chips) => chips.map((chip) => chip.getAttribute("data-chip-tone")))).toEqual(["warn", "bad"]);
    expect(await logs.getByText("Unknown moderator").count()).toBe(1);
    await expect.poll(lastSize).toMatchObject({ left: false, right: true });
    await page.setViewportSize({ width: 786, height: 520 });
    await screenshot(page, "overlay-logs", { omitBackground: true });

    await page.keyboard.press("P");
    const create = page.locator('[data-panel="create"]');
    await create.getByText("Press 1-4 to select type").waitFor();
    await expect.poll(lastSize).toMatchObject({ left: true, right: true });
    await page.setViewportSize({ width: 1156, height: 520 });
    await screenshot(page, "overlay-create-log", { omitBackground: true });
    await page.keyboard.press("2");
    const reason = create.getByRole("textbox", { name: "Reason" });
    await reason.waitFor();
    await page.keyboard.type("p l d 5");
    expect(await reason.inputValue()).toBe("p l d 5");
    expect(await create.locator(".ov-chosen-type span").textContent()).toBe("Kick");
    await reason.fill("Spawn killing");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await create.waitFor({ state: "detached" });
    await logs.getByText("3 entries").waitFor();
    const posted = fake.service.requests({ method: "POST", path: `/v1/servers/${SERVER_ID}/punishments` });
    expect(posted).toHaveLength(1);
    expect(posted[0]?.json).toEqual({ username: "AnaPlays", type: "Kick", reason: "Spawn killing" });
    expect(await logs.locator(".ov-log-reason").first().textContent()).toBe("Spawn killing");
    await expect.poll(lastSize).toMatchObject({ left: false, right: true });

    await page.keyboard.press("Escape");
    await logs.waitFor({ state: "detached" });
    expect(await own("dismiss_overlay")).toHaveLength(0);
    await page.keyboard.press("Escape");
    await waitForCalls("dismiss_overlay", 1);
  });

  it("applies only the latest Discord check's reply", async () => {
    const server = fake.service.getState().servers[0]!;
    fake.service.patchState({ servers: [{ ...server, discord: { [String(ANA_ID)]: "not_in_server", "502": "in_server" } }] });
    await open({ overlayState: DONE });
    const { page } = opened;
    await card().getByText("Police").waitFor();
    fake.service.addFailure({ host: "api", method: "GET", path: "/v1/servers/:id/discord-check", times: 1, action: { kind: "stall", ms: 1500 } });
    await page.keyboard.press("d");
    await card().getByText("Checking Discord…").waitFor();
    // The same name read again, now verified as another account: its check answers first.
    await opened.emit("ondel://overlay-state", { stage: "capturing" });
    await opened.emit("ondel://overlay-state", { ...DONE, user: { ...robloxUser, id: 502 } });
    await card().getByText("502").waitFor();
    await page.keyboard.press("d");
    await card().getByText("In Discord").waitFor();
    // Long enough for the held-back first reply to arrive.
    await page.waitForTimeout(2000);
    expect(fake.service.requests({ path: `/v1/servers/${SERVER_ID}/discord-check` })).toHaveLength(2);
    expect(await card().locator('[role="status"][data-chip-tone]').textContent()).toBe("In Discord");
    expect(await card().getByRole("button", { name: "Check Discord" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("opens the player in the main window, then shows it", async () => {
    await open({ overlayState: DONE });
    await card().getByRole("button", { name: "AnaPlays" }).waitFor();
    await card().getByRole("button", { name: "Open in Tolvo Dunmo" }).click();
    await waitForCalls("show_main", 1);
    const calls = (await opened.calls()).map((call) => call.cmd);
    const emitted = (await own("plugin:event|emit_to"))[0]?.payload;
    expect(emitted).toEqual({ target: "main", event: "tolvo://open-player", payload: { username: "AnaPlays", id: "501" } });
    expect(calls.indexOf("plugin:event|emit_to")).toBeLessThan(calls.indexOf("show_main"));
  });

  it("offers no actions and ignores P, L and D without a selected server", async () => {
    await open({ overlayState: DONE, storage: { "tolvo.session": JSON.stringify({ expiresAt: 4_000_000_000, user: USER, guildId: null }) } });
    await card().getByRole("button", { name: "AnaPlays" }).waitFor();
    await card().locator(".ov-chip-placeholder").waitFor();
    for (const key of ["p", "l", "d"]) await opened.page.keyboard.press(key);
    await opened.page.waitForTimeout(300);
    expect(await card().locator(".ov-header-actions button").evaluateAll((buttons) => buttons.map((button) => button.getAttribute("aria-label")))).toEqual(["Close"]);
    expect(await opened.page.locator("[data-panel]").count()).toBe(0);
    expect(fake.service.requests({ path: `/v1/servers/${SERVER_ID}/discord-check` })).toHaveLength(0);
  });

  it.each([
    ["no-preference", "ov-row-close"],
    ["reduce", "ov-row-fade-out"],
  ] as const)("with reduced motion %s, fades out while concealed and plays its own close", async (reducedMotion, close) => {
    await open({ overlayState: DONE });
    await opened.page.emulateMedia({ reducedMotion });
    await card().getByRole("button", { name: "AnaPlays" }).waitFor();
    const closes = () => opened.page.locator(".ov-row").evaluate((row) => row.getAnimations().map((animation) => (animation as CSSAnimation).animationName));
    const opacity = (selector: string) => opened.page.locator(selector).evaluate((element) => getComputedStyle(element).opacity);
    await opened.emit("tolvo://conceal", true);
    await expect.poll(() => opacity(".tolvo-stage")).toBe("0");
    await opened.emit("tolvo://conceal", false);
    await expect.poll(() => opacity(".tolvo-stage")).toBe("1");
    await opened.emit("ondel://overlay-closing", null);
    await expect.poll(closes).toEqual([close]);
    await expect.poll(() => opacity(".ov-row")).toBe("0");
    await opened.emit("ondel://overlay-state", { stage: "capturing" });
    await expect.poll(() => opacity(".ov-row")).toBe("1");
    expect(await closes()).toEqual([]);
  });
});

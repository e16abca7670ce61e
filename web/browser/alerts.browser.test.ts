import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { useBrowserWorld } from "./harness/browserWorld";
import { SERVER_ID, TOKEN, sessionStorage } from "./harness/fakeWorld";
import { openPage, type OpenedPage } from "./harness/pageHarness";
import { seedPanel } from "./harness/panelWorld";
import { screenshot } from "./harness/screenshots";

// Every oscillator the page starts, as its frequency, so the sounds can be told apart.
function recordTones(): void {
  const tones: number[] = [];
  Object.defineProperty(window, "__tones", { value: tones });
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (this: OscillatorNode, when?: number) {
    tones.push(this.frequency.value);
    return start.call(this, when);
  };
}

// The window in the background, as the page sees it.
const leaveFocus = (page: Page) =>
  page.evaluate(() => {
    Object.defineProperty(document, "hasFocus", { value: () => false, configurable: true });
    window.dispatchEvent(new Event("blur"));
  });

describe("alerts on the main page against the fake service", () => {
  const world = useBrowserWorld({ reducedMotion: "reduce" });
  beforeEach(() => {
    world.fake.service.reset();
    seedPanel(world.fake);
  });

  const openPanel = async (): Promise<OpenedPage> => {
    const opened = await openPage(world.browser.context, `${world.pages.origin}/index.html`, { label: "main", token: TOKEN, storage: sessionStorage() }, world.http);
    await opened.page.setViewportSize({ width: 1360, height: 860 });
    await opened.page.getByRole("heading", { name: "2 players in game" }).waitFor({ timeout: 20_000 });
    // Alerts arrive through the live stream, so it must be open before the service pushes anything.
    await expect.poll(() => world.fake.service.openStreams()[SERVER_ID] ?? 0, { timeout: 20_000 }).toBe(1);
    return opened;
  };
  const tones = (page: Page) => page.evaluate(() => (window as unknown as { __tones: number[] }).__tones);
  const notifications = async (opened: OpenedPage) => (await opened.calls()).filter((call) => call.cmd === "notify").map((call) => call.payload);

  it("shows two unanswered calls by one caller as one card counting 2, chimes twice and notifies twice while unfocused", async () => {
    const opened = await openPanel();
    const { page } = opened;
    await page.evaluate(recordTones);
    await leaveFocus(page);
    const call = { call: { caller: { id: 501, username: "AnaPlays" }, moderator: null } };
    expect(world.fake.service.pushEvent(SERVER_ID, "modcall", call)).toBe(1);
    expect(world.fake.service.pushEvent(SERVER_ID, "modcall", call)).toBe(1);
    const card = page.locator(".tolvo-toast", { hasText: "AnaPlays needs a moderator" });
    await card.locator(".tolvo-toast-count", { hasText: "2" }).waitFor({ timeout: 10_000 });
    expect(await card.count()).toBe(1);
    await expect.poll(() => notifications(opened)).toEqual([
      { title: "AnaPlays needs a moderator", body: null, source: "Main" },
      { title: "AnaPlays needs a moderator", body: null, source: "Main" },
    ]);
    expect(await tones(page)).toEqual([660, 880, 660, 880]);
    await screenshot(page, "alerts-modcall", { fullPage: false });
    await page.close();
  });

  it("fires a custom join alert with its ding, and sends nothing to the desktop while the window has focus", async () => {
    const opened = await openPanel();
    const { page } = opened;
    await page.evaluate(recordTones);
    await page.evaluate(async (serverId) => {
      const shell = (window as unknown as { __TOLVO_SHELL__: { invoke(cmd: string, args: unknown): Promise<{ behaviour: Record<string, unknown> }> } }).__TOLVO_SHELL__;
      const snapshot = (await shell.invoke("snapshot", {})) as unknown as { settings: { behaviour: Record<string, unknown> } };
      const alert = { id: "al_test", kind: "join", value: "BoDrives", enabled: true, guildId: serverId, server: "Main" };
      await shell.invoke("update_settings", { settings: { ...snapshot.settings, behaviour: { ...snapshot.settings.behaviour, alerts: [alert] } } });
    }, SERVER_ID);
    // The next snapshot poll brings the new rule to the page's hooks; once the poll after it has gone out,
    // that reply has been applied.
    const snapshots = async () => (await opened.calls()).filter((entry) => entry.cmd === "snapshot").length;
    const before = await snapshots();
    await expect.poll(snapshots, { timeout: 15_000 }).toBeGreaterThanOrEqual(before + 2);
    world.fake.service.pushEvent(SERVER_ID, "join", { player: { id: 502, username: "bodrives" } });
    await page.locator(".tolvo-toast", { hasText: "bodrives joined Main" }).waitFor({ timeout: 10_000 });
    expect(await tones(page)).toEqual([1318.5, 2637]);
    expect(await page.evaluate(() => document.hasFocus())).toBe(true);
    expect(await notifications(opened)).toEqual([]);
    await page.close();
  });

  it("adds, switches and deletes custom alerts in the editor, with the types of the server", async () => {
    const opened = await openPage(world.browser.context, `${world.pages.origin}/browser/pages/mainProbes.html?show=alerts`, { label: "main", token: TOKEN, storage: sessionStorage() }, world.http);
    const { page } = opened;
    await page.setViewportSize({ width: 720, height: 560 });
    const add = page.getByRole("button", { name: "Add", exact: true });
    await page.getByRole("button", { name: "Punishment type" }).click();
    await page.getByRole("option", { name: "Kick" }).click();
    await add.click();
    await page.getByText("A Kick is logged in Main", { exact: true }).waitFor();
    await page.getByText("You already have that alert.").waitFor();
    expect(await add.isDisabled()).toBe(true);

    await page.getByRole("button", { name: "Alert me when" }).click();
    await page.getByRole("option", { name: "A player joins" }).click();
    const name = page.getByRole("textbox", { name: "Roblox username" });
    await name.fill("no-hyphens");
    await page.getByText("Roblox usernames are 3 to 20 letters, numbers or underscores.").waitFor();
    await name.fill(" Builder_Bob ");
    await name.press("Enter");
    await page.getByText("Builder_Bob joins Main", { exact: true }).waitFor();
    expect(await name.inputValue()).toBe("");
    await page.getByRole("switch", { name: "A Kick is logged in Main alert" }).click();
    expect(await page.getByRole("switch", { name: "A Kick is logged in Main alert" }).getAttribute("aria-checked")).toBe("false");
    await screenshot(page, "alerts-editor", { fullPage: false });
    await page.getByRole("button", { name: "Delete the A Ban is logged in River City RP alert" }).click();
    await page.getByText("A Ban is logged in River City RP").waitFor({ state: "detached" });
    expect(world.fake.service.requests({ method: "GET", path: `/v1/servers/${SERVER_ID}/punishments/types` })).toHaveLength(1);
    await page.close();
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import { useBrowserWorld } from "./harness/browserWorld";
import { SERVER_ID, TOKEN, USER, seedModerator } from "./harness/fakeWorld";
import { openPage, type OpenedPage } from "./harness/pageHarness";
import type { FakeShellOptions } from "./harness/fakeShell";
import { screenshot } from "./harness/screenshots";

describe("the main window in Chromium", () => {
  const world = useBrowserWorld();
  beforeEach(() => {
    world.fake.service.clearRequests();
    seedModerator(world.fake);
    world.fake.service.patchState({ signIn: { userId: USER.id, error: null } });
  });

  const open = (shell: Partial<FakeShellOptions> = {}, path = "index.html") =>
    openPage(world.browser.context, `${world.pages.origin}/${path}`, { label: "main", ...shell }, world.http);
  const ownCalls = async (opened: OpenedPage, cmd: string) => (await opened.calls()).filter((call) => call.cmd === cmd).map((call) => call.payload);
  const startSignIn = async (opened: OpenedPage) => {
    await opened.page.getByRole("button", { name: "Continue with Discord" }).click();
    await opened.page.getByRole("button", { name: "Waiting for Discord" }).waitFor();
  };

  it("signs in through the browser, lists the servers, opens one and signs out", async () => {
    const opened = await open();
    const { page } = opened;
    await page.getByRole("heading", { name: "Sign in to Tolvo" }).waitFor();
    await screenshot(page, "main-sign-in");
    await startSignIn(opened);
    await expect.poll(() => ownCalls(opened, "plugin:opener|open_url"), { timeout: 20_000 }).toEqual([{ url: expect.stringContaining("/desktop/sign-in?request=") }]);
    await screenshot(page, "main-waiting-for-discord");

    const outcome = world.fake.service.completeSignIn();
    await opened.emit("deep-link://new-url", [outcome.link]);
    await page.getByRole("heading", { name: "Your Servers" }).waitFor();
    await page.getByRole("button", { name: "Main" }).waitFor();
    expect(await page.evaluate(() => (window as unknown as { __fakeShell: { keychain(): string } }).__fakeShell.keychain())).toMatch(/.+/);
    await screenshot(page, "main-server-list");

    await page.getByRole("button", { name: "Main" }).click();
    await page.getByRole("region", { name: "Mod Panel" }).waitFor();
    await page.locator(".tolvo-boot-cover").waitFor({ state: "detached" });
    const watched = (await ownCalls(opened, "watch_roster")).map((payload) => (payload as { guildId: string | null }).guildId);
    expect(watched).toContain(SERVER_ID);
    expect(world.fake.service.requests({ method: "GET", path: `/v1/servers/${SERVER_ID}/events/stream` }).length).toBeGreaterThan(0);
    await screenshot(page, "main-mod-panel-place");

    await page.getByRole("button", { name: "Account" }).click();
    await page.getByRole("menuitem", { name: "Sign Out" }).click();
    await page.getByRole("heading", { name: "Sign in to Tolvo" }).waitFor();
    const watchedAfter = (await ownCalls(opened, "watch_roster")).map((payload) => (payload as { guildId: string | null }).guildId);
    expect(watchedAfter[watchedAfter.length - 1]).toBeNull();
    expect(world.fake.service.requests({ method: "POST", path: "/v1/oauth/logout" })).toHaveLength(1);
    await page.close();
  });

  it("shows a cancelled sign-in, and a ticket that comes back too late", async () => {
    const opened = await open();
    const { page } = opened;
    await startSignIn(opened);
    await opened.emit("deep-link://new-url", ["tolvo://auth?error=CANCELLED"]);
    await page.getByRole("alert").filter({ hasText: "Sign-in was cancelled in Discord." }).waitFor();

    await page.evaluate(() => localStorage.setItem("tolvo.signIn.verifier", JSON.stringify({ value: "old", at: Date.now() - 600_000 })));
    await opened.emit("deep-link://new-url", ["tolvo://auth?ticket=late"]);
    await page.getByRole("alert").filter({ hasText: "Sign-in took too long to come back. Try again from here." }).waitFor();
    expect(world.fake.service.requests({ method: "POST", path: "/v1/oauth/desktop/redeem" })).toHaveLength(0);
    await page.close();
  });

  it("switches servers from the title bar and goes back to the list", async () => {
    world.fake.service.patchState({
      servers: [
        { id: SERVER_ID, name: "Main", icon: null, staff: { [USER.id]: "admin" } },
        { id: "200", name: "Second", icon: null, staff: { [USER.id]: "staff" } },
      ],
    });
    const opened = await open({
      token: TOKEN,
      storage: { "tolvo.session": JSON.stringify({ expiresAt: 4_000_000_000, user: USER, guildId: SERVER_ID }) },
    });
    const { page } = opened;
    await page.getByRole("region", { name: "Mod Panel" }).waitFor();
    await page.getByRole("button", { name: /^Main/ }).click();
    await page.getByRole("menuitem", { name: "Second" }).click();
    await page.getByRole("button", { name: /^Second/ }).waitFor();
    await page.getByRole("button", { name: /^Second/ }).click();
    await page.getByRole("menuitem", { name: "All Servers" }).click();
    await page.getByRole("heading", { name: "Your Servers" }).waitFor();
    await page.close();
  });

  it.each([
    ["found", { update: "2.0.0" }, "Installing. Dunmo will reopen by itself.", []],
    ["refused", { update: "2.0.0", failures: { install_update: "The update's signature is not valid. (E_UPDATE_SIGNATURE)" } }, "This update can't install by itself.", ["Download"]],
    ["failed", { update: "2.0.0", failures: { install_update: "The update didn't download. (E_UPDATE)" } }, "The update didn't download.", ["Download", "Try"]],
  ])("keeps the boot cover up when an update is %s", async (name, shell, text, buttons) => {
    const opened = await open(shell as Partial<FakeShellOptions>);
    const { page } = opened;
    const cover = page.getByRole("status").filter({ hasText: text });
    await cover.waitFor();
    const shown = await cover.locator(".tolvo-boot-buttons button").allTextContents();
    expect(shown.map((label) => label.replace(/ .*$/, ""))).toEqual(buttons);
    if (name !== "found") expect(await page.getByRole("heading", { name: "Sign in to Tolvo" }).count()).toBe(0);
    await screenshot(page, `main-boot-${name}`);
    await page.close();
  });

  it("lets the boot cover go when there is no update", async () => {
    const opened = await open();
    await opened.page.getByRole("heading", { name: "Sign in to Tolvo" }).waitFor();
    await opened.page.getByRole("status").waitFor({ state: "detached" });
    expect(await ownCalls(opened, "install_update")).toEqual([]);
    await opened.page.close();
  });

  it("shows the update card when a periodic check finds an update", async () => {
    const opened = await open();
    await opened.page.clock.install();
    await opened.page.reload();
    await opened.page.getByRole("heading", { name: "Sign in to Tolvo" }).waitFor();
    await opened.page.clock.runFor(2_000);
    await opened.page.locator(".tolvo-boot-cover").waitFor({ state: "detached" });
    await opened.page.evaluate(() => ((window as unknown as { __fakeShell: { state: { update: string } } }).__fakeShell.state.update = "2.0.0"));
    await opened.page.clock.fastForward(900_000);
    const card = opened.page.getByRole("status", { name: "Update required" });
    await card.getByText("Tolvo Dunmo 2.0.0").waitFor();
    await card.getByText("Installing. Dunmo will reopen by itself.").waitFor();
    expect(await card.getByRole("progressbar", { name: "Update download" }).getAttribute("aria-valuenow")).toBe("100");
    await opened.page.close();
  });

  it("shows the crash screen and a stack of toasts", async () => {
    const crash = await open({}, "browser/pages/mainProbes.html?show=crash");
    await crash.page.getByRole("heading", { name: "Something broke." }).waitFor();
    await crash.page.getByText("Cannot read properties of undefined (reading 'players')").waitFor();
    await screenshot(crash.page, "main-crash");
    await crash.page.getByRole("button", { name: "Open Logs Folder" }).click();
    expect((await crash.calls()).map((call) => call.cmd)).toContain("open_log_folder");
    await crash.page.close();

    const toasts = await open({}, "browser/pages/mainProbes.html?show=toasts");
    const region = toasts.page.getByRole("region", { name: "Notifications" });
    await region.locator(".tolvo-toast", { hasText: "AnaPlays needs a moderator" }).locator(".tolvo-toast-count").filter({ hasText: "2" }).waitFor();
    await toasts.page.waitForTimeout(500);
    await screenshot(toasts.page, "main-toasts");
    await region.hover();
    await region.getByText("3 notifications").waitFor();
    await toasts.page.waitForTimeout(500);
    await screenshot(toasts.page, "main-toasts-expanded", { fullPage: false });
    await toasts.page.close();
  });
});

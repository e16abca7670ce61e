import { beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { useBrowserWorld } from "./harness/browserWorld";
import { TOKEN, seedModerator, sessionStorage } from "./harness/fakeWorld";
import { openPage, type OpenedPage } from "./harness/pageHarness";
import { screenshot } from "./harness/screenshots";

const TABS = [
  ["General", "General"],
  ["Overlay", "Overlay"],
  ["Capture", "Capture"],
  ["Keybinds", "Keybinds"],
  ["Alerts", "Alerts"],
  ["Notifications", "Notifications"],
  ["History", "History"],
  ["Logs", "Logs"],
] as const;

const NOW = Math.floor(Date.now() / 1000);
const HISTORY = [
  { id: "builderman", username: "Builderman", displayName: "Builder", userId: 501, avatarUrl: null, hasVerifiedBadge: true, isBanned: false, created: "2019-03-01T00:00:00Z", verified: true, score: 0.97, captures: 3, firstSeen: NOW - 7200, lastSeen: NOW - 120 },
  { id: "stranger_42", username: "Stranger_42", displayName: null, userId: null, avatarUrl: null, hasVerifiedBadge: false, isBanned: true, created: null, verified: false, score: 0.8, captures: 1, firstSeen: NOW - 600, lastSeen: NOW - 600 },
];

describe("the settings screen in Chromium", () => {
  const world = useBrowserWorld();
  beforeEach(() => seedModerator(world.fake));

  const openSettings = async (): Promise<OpenedPage> => {
    const opened = await openPage(world.browser.context, `${world.pages.origin}/index.html`, { label: "main", token: TOKEN, storage: sessionStorage() }, world.http);
    const { page } = opened;
    await page.getByRole("region", { name: "Mod Panel" }).waitFor();
    await page.locator(".tolvo-boot-cover").waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Account" }).click();
    await page.getByRole("menuitem", { name: "Settings" }).click();
    await page.getByRole("heading", { name: "General", level: 1 }).waitFor();
    return opened;
  };
  const nav = (page: Page) => page.getByRole("navigation", { name: "Settings" });
  const current = (page: Page) => nav(page).locator("[aria-current='page']").textContent();
  const calls = async (opened: OpenedPage, cmd: string) => (await opened.calls()).filter((call) => call.cmd === cmd).map((call) => call.payload);

  it("moves between the eight tabs, marking the open one", async () => {
    const opened = await openSettings();
    const { page } = opened;
    await page.evaluate((history) => {
      const shell = (window as unknown as { __fakeShell: { state: { history: unknown[] } } }).__fakeShell;
      shell.state.history = history;
    }, HISTORY);
    expect(await current(page)).toBe("General");
    expect(await nav(page).locator(".tolvo-settings-nav-caption").allTextContents()).toEqual(["Settings", "Activity"]);
    for (const [label, heading] of TABS) {
      await nav(page).getByRole("button", { name: label, exact: true }).click();
      await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
      expect(await current(page)).toBe(label);
      expect(await nav(page).locator("[aria-current='page']").count()).toBe(1);
      if (label === "History") await page.getByRole("option", { name: /Builderman/ }).waitFor();
      await page.waitForTimeout(300);
      await screenshot(page, `settings-${label.toLowerCase()}`);
    }
    await page.close();
  });

  it("labels the way back by where it leads, at once when the account menu changes it", async () => {
    const { page } = await openSettings();
    const back = nav(page).locator(".tolvo-settings-back");
    expect(await back.textContent()).toBe("Mod Panel");
    await page.getByRole("button", { name: "Account" }).click();
    expect(await page.getByRole("menuitem").allTextContents()).toEqual(["Your Servers", "Sign Out"]);
    await page.getByRole("menuitem", { name: "Your Servers" }).click();
    await back.filter({ hasText: "Your Servers" }).waitFor();
    await page.getByRole("heading", { name: "General", level: 1 }).waitFor();
    await back.click();
    await page.getByRole("heading", { name: "Your Servers" }).waitFor();
    await page.close();
  });

  it("records a shortcut from the keyboard and shows the conflict box for one already taken", async () => {
    const opened = await openSettings();
    const { page } = opened;
    await nav(page).getByRole("button", { name: "Keybinds" }).click();
    await page.getByRole("button", { name: "Add" }).click();
    const recorder = page.getByRole("button", { name: "Change keybind for new capture shortcut" });
    await recorder.filter({ hasText: "Press keys" }).waitFor();
    await page.keyboard.down("Control");
    await page.keyboard.down("Alt");
    await recorder.locator("kbd").filter({ hasText: "Alt" }).waitFor();
    await page.keyboard.press("KeyK");
    await page.keyboard.up("Alt");
    await page.keyboard.up("Control");
    const added = page.getByRole("button", { name: "Change keybind for Shortcut 2" });
    await added.waitFor();
    expect(await added.locator("kbd").allTextContents()).toEqual(["Alt", "Ctrl", "K"]);
    expect(await calls(opened, "save_capture_keybind")).toEqual([{ id: null, combo: "CommandOrControl+Alt+K" }]);
    await screenshot(page, "settings-keybinds-added");

    await page.getByRole("button", { name: "Change keybind for Copy Username" }).click();
    await page.keyboard.press("Control+Alt+KeyK");
    await page.getByRole("alert").filter({ hasText: "That combination is already taken. Press a different one." }).waitFor();
    expect(await page.getByRole("button", { name: "Change keybind for Copy Username" }).locator("kbd").allTextContents()).toEqual(["Shift", "Ctrl", "C"]);
    await screenshot(page, "settings-keybinds-conflict");

    await page.getByRole("button", { name: "Change keybind for Copy Username" }).click();
    await page.keyboard.press("KeyX");
    await page.keyboard.press("F9");
    await page.getByRole("alert").waitFor({ state: "detached" });
    expect(await page.getByRole("button", { name: "Change keybind for Copy Username" }).locator("kbd").allTextContents()).toEqual(["F9"]);
    await page.close();
  });

  // How far each of the page's tools runs past the right edge of the page's column (none when all stay inside).
  const toolsOverrun = (page: Page) =>
    page.evaluate(() => {
      const column = document.querySelector(".tolvo-page-frame");
      const tools = column?.querySelector(".tolvo-page-tools, .tolvo-inbox-tools");
      if (!column || !tools) return null;
      const edge = column.getBoundingClientRect().right;
      return [...tools.children].map((tool) => tool.getBoundingClientRect().right - edge).filter((overrun) => overrun > 0.5);
    });

  it.each(["History", "Logs", "Notifications"])("keeps the tools of the %s page inside its pane at the narrowest window", async (tab) => {
    const { page } = await openSettings();
    await page.setViewportSize({ width: 760, height: 560 });
    // With the debug log on, the Logs page shows all its tools.
    if (tab === "Logs") {
      await page.getByRole("switch", { name: "Debug log" }).click();
      await page.getByRole("switch", { name: "Debug log", checked: true }).waitFor();
    }
    await nav(page).getByRole("button", { name: tab, exact: true }).click();
    await page.getByRole("heading", { name: tab, level: 1 }).waitFor();
    const overrun = await toolsOverrun(page);
    await screenshot(page, `settings-${tab.toLowerCase()}-narrowest`);
    expect(overrun).toEqual([]);
    await page.close();
  });

  it("saves a form change whole and shows what the back end stored", async () => {
    const opened = await openSettings();
    const { page } = opened;
    await nav(page).getByRole("button", { name: "Overlay" }).click();
    await page.getByRole("radio", { name: "Bottom Right" }).click();
    await page.getByRole("radio", { name: "Bottom Right", checked: true }).waitFor();
    const sent = (await calls(opened, "update_settings")) as { settings: { behaviour: Record<string, unknown> } }[];
    expect(sent.at(-1)?.settings.behaviour).toMatchObject({ overlayPosition: "bottomRight", dismissAfterMs: 6000, keepHistory: true });
    await page.getByText("Your 1920 × 1080 screen").waitFor();
    await page.close();
  });
});

import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { launchBrowser, type Browser } from "./harness/browser";
import { openPage } from "./harness/pageHarness";
import { screenshot } from "./harness/screenshots";
import { serveFolder, type StaticServer } from "./harness/staticServer";

describe("the tray panel in Chromium", () => {
  let pages: StaticServer;
  let browser: Browser;
  let reduced: Browser;

  beforeAll(async () => {
    pages = await serveFolder(inject("pagesFolder"));
    browser = await launchBrowser();
    reduced = await launchBrowser({ reducedMotion: "reduce" });
  });
  afterAll(async () => {
    await browser?.close();
    await reduced?.close();
    await pages?.close();
  });

  const openPanel = async (on: Browser) => {
    const opened = await openPage(on.context, `${pages.origin}/panel.html`, { label: "panel" }, null);
    await opened.page.setViewportSize({ width: 220, height: 104 });
    await opened.page.getByRole("button", { name: "Quit" }).waitFor();
    const own = async () => (await opened.calls()).filter((call) => !call.cmd.startsWith("plugin:"));
    return { ...opened, own };
  };

  it("reports its height once, opens the main window, hides on Escape and quits", async () => {
    const panel = await openPanel(browser);
    await expect.poll(panel.own).toEqual([{ cmd: "resize_panel", payload: { height: 88 } }]);
    await panel.page.waitForTimeout(400);
    const menu = await panel.page.locator(".tolvo-menu").boundingBox();
    expect(menu).toMatchObject({ x: 10, y: 10, width: 200, height: 68 });
    await panel.page.setViewportSize({ width: 220, height: 88 });
    await screenshot(panel.page, "panel", { omitBackground: true });

    await panel.page.getByRole("button", { name: "Open Tolvo Dunmo" }).click();
    await panel.page.keyboard.press("Escape");
    await panel.page.keyboard.press("a");
    await panel.page.getByRole("button", { name: "Quit" }).click();
    await expect.poll(async () => (await panel.own()).map((call) => call.cmd)).toEqual(["resize_panel", "hide_panel", "show_main", "hide_panel", "quit_app"]);
    await panel.page.close();
  });

  it("only fades in when the system asks for reduced motion", async () => {
    const panel = await openPanel(reduced);
    const transform = await panel.page.locator(".tolvo-menu").evaluate((element) => getComputedStyle(element).transform);
    expect(["none", "matrix(1, 0, 0, 1, 0, 0)"]).toContain(transform);
    await expect.poll(panel.own).toEqual([{ cmd: "resize_panel", payload: { height: 88 } }]);
    await panel.page.close();
  });
});

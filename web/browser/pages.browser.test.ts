import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { launchBrowser, type Browser } from "./harness/browser";
import { openPage } from "./harness/pageHarness";
import { screenshot } from "./harness/screenshots";
import { serveFolder, type StaticServer } from "./harness/staticServer";

describe("the three pages in Chromium", () => {
  let pages: StaticServer;
  let browser: Browser;

  beforeAll(async () => {
    pages = await serveFolder(inject("pagesFolder"));
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await pages?.close();
  });

  it.each([
    ["main", "index.html", "rgb(10, 10, 10)", true, ["heading", "Your Servers"]],
    ["overlay", "overlay.html", "rgba(0, 0, 0, 0)", true, ["region", "Capture"]],
    ["panel", "panel.html", "rgba(0, 0, 0, 0)", false, ["navigation", "Tolvo Dunmo"]],
  ] as const)("%s starts dark, loading the session only where it is used", async (label, file, fill, usesSession, [role, name]) => {
    const opened = await openPage(browser.context, `${pages.origin}/${file}`, {
      label,
      token: "tok",
      storage: { "tolvo.session": JSON.stringify({ expiresAt: 4_000_000_000, user: { id: "1", username: "ana" }, guildId: null }) },
    }, null);
    const { page } = opened;
    await page.getByRole(role, { name }).waitFor();
    const look = await page.evaluate(() => ({
      dark: document.documentElement.classList.contains("dark"),
      body: getComputedStyle(document.body).backgroundColor,
      html: getComputedStyle(document.documentElement).backgroundColor,
      scheme: getComputedStyle(document.documentElement).colorScheme,
    }));
    expect(look).toMatchObject({ dark: true, body: fill, scheme: "dark" });
    if (label !== "main") expect(look.html).toBe("rgba(0, 0, 0, 0)");
    const own = (await opened.calls()).map((call) => call.cmd).filter((cmd) => !cmd.startsWith("plugin:"));
    expect(own.filter((cmd) => cmd === "session_token")).toEqual(usesSession ? ["session_token"] : []);
    if (usesSession) expect(own[0]).toBe("session_token");
    await screenshot(page, `page-${label}`, { omitBackground: label !== "main" });
    await page.close();
  });

  it("keeps the browser's context menu and developer keys away outside fields", async () => {
    const { page } = await openPage(browser.context, `${pages.origin}/index.html`, { label: "main" }, null);
    await page.getByRole("heading").waitFor();
    const prevented = await page.evaluate(() => {
      const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      document.querySelector("h1")?.dispatchEvent(menu);
      const key = new KeyboardEvent("keydown", { key: "F12", bubbles: true, cancelable: true });
      document.body.dispatchEvent(key);
      return [menu.defaultPrevented, key.defaultPrevented];
    });
    expect(prevented).toEqual([true, true]);
    await page.close();
  });
});

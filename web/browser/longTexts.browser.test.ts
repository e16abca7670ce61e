import { afterAll, beforeAll, expect, inject, it } from "vitest";
import { launchBrowser, type Browser } from "./harness/browser";
import { openPage } from "./harness/pageHarness";
import { screenshot } from "./harness/screenshots";
import { serveFolder, type StaticServer } from "./harness/staticServer";

const PAGE = "/browser/pages/longTexts.html";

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

it.each(["custom alert", "punishment badge", "player card chips", "overlay chips", "history row"])(
  "keeps a long unbroken text inside the box of the %s, and every control in reach",
  async (name) => {
    const { page } = await openPage(browser.context, pages.origin + PAGE, { label: "main" }, null);
    const section = page.locator(`[data-case="${name}"]`);
    await section.waitFor();
    // Whatever runs past the section's right edge: an element, or a text its box lets out.
    const outside = await section.evaluate((box) => {
      const edge = box.getBoundingClientRect().right + 0.5;
      return [...box.querySelectorAll<HTMLElement>("*")]
        .filter((element) => element.getBoundingClientRect().right > edge || element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflow === "visible")
        .map((element) => `${element.tagName.toLowerCase()}.${element.className}`);
    });
    await screenshot(page, `long-texts-${name.replaceAll(" ", "-")}`);
    expect(outside).toEqual([]);
    for (const control of await section.locator("button, [role=switch]").all()) expect(await control.isVisible()).toBe(true);
    await page.close();
  },
);

import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { launchBrowser, type Browser } from "./harness/browser";
import { openPage } from "./harness/pageHarness";
import { screenshot } from "./harness/screenshots";
import { serveFolder, type StaticServer } from "./harness/staticServer";

const GALLERY = "/browser/pages/gallery.html";

describe("shared controls and design tokens in Chromium", () => {
  let pages: StaticServer;
  let browser: Browser;
  let still: Browser;

  beforeAll(async () => {
    pages = await serveFolder(inject("pagesFolder"));
    browser = await launchBrowser();
    still = await launchBrowser({ reducedMotion: "reduce" });
  });
  afterAll(async () => {
    await browser?.close();
    await still?.close();
    await pages?.close();
  });

  it("draws the controls in the dark theme and opens the drop-down menu", async () => {
    const { page } = await openPage(browser.context, pages.origin + GALLERY, { label: "main" }, null);
    await page.getByRole("heading", { name: "Shift 12:45" }).waitFor();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, "controls");

    const track = page.getByRole("switch", { name: "Alert sounds" });
    expect(await track.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe("rgb(250, 250, 250)");
    await track.click();
    await page.waitForFunction(() => getComputedStyle(document.querySelector('[aria-label="Alert sounds"]') as Element).backgroundColor !== "rgb(250, 250, 250)");
    expect(await track.getAttribute("aria-checked")).toBe("false");

    const trigger = page.getByRole("button", { name: "Card position" });
    await trigger.click();
    const menu = page.getByRole("listbox", { name: "Card position" });
    await menu.waitFor();
    const [triggerBox, menuBox] = await Promise.all([trigger.boundingBox(), menu.boundingBox()]);
    expect(menuBox && triggerBox && Math.round(menuBox.x + menuBox.width)).toBe(triggerBox && Math.round(triggerBox.x + triggerBox.width));
    expect(menuBox && triggerBox && Math.round(menuBox.y - (triggerBox.y + triggerBox.height))).toBe(6);
    expect(menuBox?.height).toBe(4 * 32 + 10);
    await screenshot(page, "controls-select-open", { fullPage: false });
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    expect(await menu.isVisible()).toBe(true);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect.poll(() => trigger.textContent()).toBe("Top left");
    await page.close();
  });

  it("draws digits and the colon in Poppins at the weight band of the text", async () => {
    const { page } = await openPage(browser.context, pages.origin + GALLERY, { label: "main" }, null);
    await page.getByRole("heading", { name: "Shift 12:45" }).waitFor();
    const loaded = await page.evaluate(async () => {
      for (const weight of [449, 450]) {
        const probe = document.createElement("span");
        probe.style.fontWeight = String(weight);
        probe.textContent = "0123";
        document.body.append(probe);
      }
      await document.fonts.ready;
      await Promise.all([document.fonts.load("449 16px 'Tolvo Numerals'", "1"), document.fonts.load("450 16px 'Tolvo Numerals'", "1")]);
      return [...document.fonts].filter((face) => face.family.replaceAll('"', "") === "Tolvo Numerals" && face.status === "loaded").map((face) => face.weight).sort();
    });
    expect(loaded).toEqual(["100 449", "450 549"]);
    const headingFont = await page.getByRole("heading", { name: "Shift 12:45" }).evaluate((element) => getComputedStyle(element).fontFamily);
    expect(headingFont.startsWith('"Tolvo Numerals"')).toBe(true);
    const served = await page.evaluate(() => performance.getEntriesByType("resource").map((entry) => new URL(entry.name).pathname));
    expect(served).toContain("/fonts/Poppins-500.woff2");
    await page.close();
  });

  it("makes every token transition instant when the system asks for reduced motion", async () => {
    const read = async (target: Browser) => {
      const { page } = await openPage(target.context, pages.origin + GALLERY, { label: "main" }, null);
      await page.getByRole("heading", { name: "Shift 12:45" }).waitFor();
      const values = await page.evaluate(() => {
        const root = getComputedStyle(document.documentElement);
        const field = getComputedStyle(document.querySelector(".tolvo-field") as Element);
        return [root.getPropertyValue("--qx-fast").trim(), root.getPropertyValue("--qx-medium").trim(), field.transitionDuration];
      });
      if (target === still) await screenshot(page, "controls-reduced-motion");
      await page.close();
      return values;
    };
    expect(await read(browser)).toEqual([".14s", ".22s", "0.14s, 0.14s"]);
    expect(await read(still)).toEqual(["0s", "0s", "0s, 0s"]);
  });
});

import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { useBrowserWorld } from "./harness/browserWorld";
import { openPage } from "./harness/pageHarness";
import { screenshot } from "./harness/screenshots";

type Watched = Window & { raiseToast(toast: { kind: string; title: string }): void; started: Record<string, string[]> };

// Every animation and transition that starts on a card, by the card's title.
function watchCards(): void {
  const watched = window as unknown as Watched;
  watched.started = {};
  const note = (event: Event, name: string) => {
    const layer = (event.target as Element).closest(".tolvo-toast-layer");
    if (!layer || layer !== event.target) return;
    const title = layer.querySelector("[data-test='toast-title']")?.textContent ?? "";
    (watched.started[title] ??= []).push(name);
  };
  document.addEventListener("animationstart", (event) => note(event, event.animationName));
  document.addEventListener("transitionstart", (event) => note(event, event.propertyName));
}

const layerOf = (page: Page, title: string): Locator => page.locator(".tolvo-toast-layer", { hasText: title });
const started = (page: Page, title: string) => page.evaluate((title) => [...((window as unknown as Watched).started[title] ?? [])].sort(), title);
const raise = (page: Page, title: string) => page.evaluate((title) => (window as unknown as Watched).raiseToast({ kind: "modcall", title }), title);
const atRest = async (layer: Locator) => {
  await expect.poll(() => layer.evaluate((element) => element.getAnimations().length)).toBe(0);
  return layer.evaluate((element) => {
    const style = getComputedStyle(element);
    return { opacity: style.opacity, translate: style.translate, scale: style.scale };
  });
};

describe("the toast stack's motion in Chromium", () => {
  const world = useBrowserWorld();

  it.each([
    ["no-preference", ["scale", "translate"], "tolvo-toast-enter", "tolvo-toast-leave"],
    ["reduce", [], "tolvo-toast-fade-in", "tolvo-toast-fade-out"],
  ] as const)("with reduced motion %s, a card plays its own entry, moves to its place behind a newer one and plays its exit before it goes", async (reducedMotion, moves, entry, exit) => {
    const { page } = await openPage(world.browser.context, `${world.pages.origin}/browser/pages/mainProbes.html?show=toasts&quiet`, { label: "main" }, world.http);
    await page.emulateMedia({ reducedMotion });
    await page.evaluate(watchCards);

    await raise(page, "First call");
    await expect.poll(() => started(page, "First call")).toEqual([entry]);
    expect(await atRest(layerOf(page, "First call"))).toEqual({ opacity: "1", translate: "0px", scale: "1" });

    await raise(page, "Second call");
    await expect.poll(() => started(page, "Second call")).toEqual([entry]);
    // The older card steps back 5 px and shrinks by 0.06; with reduced motion it is there at once.
    expect(await atRest(layerOf(page, "First call"))).toEqual({ opacity: "1", translate: "0px -5px", scale: "0.94" });
    expect(await started(page, "First call")).toEqual([entry, ...moves].sort());
    expect(await atRest(layerOf(page, "Second call"))).toEqual({ opacity: "1", translate: "0px", scale: "1" });
    await screenshot(page, `toasts-two-${reducedMotion}`, { fullPage: false });

    await layerOf(page, "Second call").getByRole("button", { name: "Dismiss" }).click();
    await expect.poll(() => started(page, "Second call")).toEqual([entry, exit].sort());
    await layerOf(page, "Second call").waitFor({ state: "detached" });
    expect(await atRest(layerOf(page, "First call"))).toEqual({ opacity: "1", translate: "0px", scale: "1" });
    await page.close();
  });
});

// Where the page tests put their screenshots, to be looked at after a run.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";

const folder = process.env.SCREENSHOTS ?? join(process.cwd(), "browser", ".screenshots");

// Full-page shots resize the viewport, which closes open menus: those pass fullPage false.
// omitBackground shows a transparent window as transparent.
export async function screenshot(
  target: Page | Locator,
  name: string,
  { fullPage = true, omitBackground = false }: { fullPage?: boolean; omitBackground?: boolean } = {},
): Promise<string> {
  mkdirSync(folder, { recursive: true });
  const path = join(folder, `${name}.png`);
  await ("url" in target ? target.screenshot({ path, fullPage, omitBackground }) : target.screenshot({ path, omitBackground }));
  return path;
}

// Opens a built page in Chromium with the fake shell bridge and the HTTP forwarder in place.
import type { BrowserContext, Page } from "playwright-core";
import { installFakeShell, type FakeShellOptions, type RecordedCall } from "./fakeShell";
import type { HttpForwarder } from "./httpForwarder";

export interface OpenedPage {
  page: Page;
  /** Every call the page made through the bridge, in order. */
  calls(): Promise<RecordedCall[]>;
  /** Emits a shell event to the page, as the back end does. */
  emit(event: string, payload: unknown): Promise<void>;
}

export async function openPage(
  context: BrowserContext,
  url: string,
  shell: Partial<FakeShellOptions> & Pick<FakeShellOptions, "label">,
  http: HttpForwarder | null,
): Promise<OpenedPage> {
  const page = await context.newPage();
  const options: FakeShellOptions = { token: null, storage: {}, failures: {}, version: "1.0.11", ...shell };
  if (http) await page.exposeFunction("__harnessHttp", (cmd: string, args: Record<string, unknown>) => http.handle(cmd, args));
  await page.addInitScript(installFakeShell, options);
  await page.goto(url);
  return {
    page,
    calls: () => page.evaluate(() => (window as unknown as { __fakeShell: { calls: RecordedCall[] } }).__fakeShell.calls),
    emit: (event, payload) =>
      page.evaluate(
        ([name, value]) => (window as unknown as { __fakeShell: { emit(e: string, p: unknown): void } }).__fakeShell.emit(name as string, value),
        [event, payload] as const,
      ),
  };
}

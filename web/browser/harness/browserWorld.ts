// What every page test against the fake service stands on: the service, the built pages, Chromium and the
// shell's HTTP bridge forwarding to the service.
import { afterAll, beforeAll, inject } from "vitest";
import { startFakeService, type RunningFake } from "../../../tests/fakes/src/index.ts";
import { launchBrowser, type Browser } from "./browser";
import { HttpForwarder } from "./httpForwarder";
import { serveFolder, type StaticServer } from "./staticServer";

export interface BrowserWorld {
  fake: RunningFake;
  pages: StaticServer;
  browser: Browser;
  http: HttpForwarder;
  close(): Promise<void>;
}

export async function startBrowserWorld(options: Parameters<typeof launchBrowser>[0] = {}): Promise<BrowserWorld> {
  const fake = await startFakeService();
  const pages = await serveFolder(inject("pagesFolder"));
  const browser = await launchBrowser(options);
  const http = new HttpForwarder({ port: fake.port, caPem: fake.caPem, apiOrigin: fake.origin("api") });
  return {
    fake,
    pages,
    browser,
    http,
    async close() {
      http.closeAll();
      await browser.close();
      await pages.close();
      await fake.close();
    },
  };
}

export type BrowserWorldParts = Omit<BrowserWorld, "close">;

// The world of one test file: started before its tests and closed after them. Its parts are read through
// the returned object once the tests run.
export function useBrowserWorld(options: Parameters<typeof launchBrowser>[0] = {}): BrowserWorldParts {
  let world: BrowserWorld | undefined;
  beforeAll(async () => {
    world = await startBrowserWorld(options);
  });
  afterAll(() => world?.close());
  const started = (): BrowserWorld => {
    if (!world) throw new Error("the browser world is read before the file's tests started it");
    return world;
  };
  return {
    get fake() {
      return started().fake;
    },
    get pages() {
      return started().pages;
    },
    get browser() {
      return started().browser;
    },
    get http() {
      return started().http;
    },
  };
}

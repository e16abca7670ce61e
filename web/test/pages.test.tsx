import { act, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { APP_PAGES, pageShellHtml, type ShellPage } from "../bundle/pageShell";
import { productName } from "../src/config/build";
import type { Root } from "react-dom/client";

// The pages mounted by the render checks, unmounted after each so that none of their polls outlives the test
// environment (a timer firing after the teardown fails the whole run).
const mounted = vi.hoisted(() => [] as Root[]);
vi.mock("../src/shared/mountPage", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../src/shared/mountPage")>();
  return {
    ...actual,
    mountPage: (...args: Parameters<typeof actual.mountPage>) => {
      const root = actual.mountPage(...args);
      mounted.push(root);
      return root;
    },
  };
});

const html = (page: ShellPage | undefined): string => pageShellHtml(page ?? { script: "(no such page)" });

const pages = [
  { page: "index.html", html: html(APP_PAGES["index.html"]), window: "main", entry: "/src/main/main.tsx", load: () => import("../src/main/main"), warm: () => import("../src/main/MainApp"), shows: ["heading", "Sign in to Tolvo"] },
  { page: "overlay.html", html: html(APP_PAGES["overlay.html"]), window: "overlay", entry: "/src/overlay/overlay.tsx", load: () => import("../src/overlay/overlay"), warm: () => import("../src/overlay/OverlayCard"), shows: ["region", "Capture"] },
  { page: "panel.html", html: html(APP_PAGES["panel.html"]), window: "panel", entry: "/src/panel/panel.tsx", load: () => import("../src/panel/panel"), warm: () => import("../src/panel/TrayPanel"), shows: ["navigation", productName] },
] as const;

// jsdom lays nothing out; the small windows' pages observe sizes all the same.
beforeAll(() => {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
});

describe.each(pages)("$page", ({ html, window, entry, load, warm, shows: [role, name] }) => {
  const page = new DOMParser().parseFromString(html, "text/html");

  // Transforming a whole page's modules takes seconds on a busy machine; done here, the render below is timed
  // alone. A render that overran its time limit stalled the whole run inside act instead of failing, so it
  // also gets a wide one.
  beforeAll(async () => {
    await warm();
  }, 120_000);

  afterEach(() => {
    act(() => {
      for (const root of mounted.splice(0)) root.unmount();
    });
    document.body.replaceChildren();
  });

  it("is the page skeleton every window shares", () => {
    expect(page.documentElement.lang).toBe("en");
    expect(page.documentElement.classList.contains("dark")).toBe(true);
    expect(page.characterSet).toBe("UTF-8");
    expect(page.querySelector('meta[name="viewport"]')?.getAttribute("content")).toBe("width=device-width, initial-scale=1");
    expect(page.title).toBe(productName);
    expect(page.body.innerHTML).toContain('<div id="root"></div>');
  });

  // The shell's content security policy runs only hashed inline scripts, so all code comes from module files.
  it("loads its code only from its module entry", () => {
    const scripts = [...page.querySelectorAll("script")];
    expect(scripts.map((script) => [script.type, script.getAttribute("src"), script.textContent?.trim()])).toEqual([
      ["module", entry, ""],
    ]);
  });

  it(`renders its page into the root of window ${window}`, async () => {
    document.body.innerHTML = '<div id="root"></div>';
    await act(load);
    const root = document.getElementById("root") as HTMLElement;
    expect(await within(root).findByRole(role, { name })).toBeInTheDocument();
    expect(mounted).toHaveLength(1);
  }, 60_000);
});

/// <reference types="node" />
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { fixtureMisnames, importEdges, layerBreaches, unitCycles, type SourceText } from "./importGraph";

// The check reads the files, not the bundle: a type-only import is an arrow between folders too.
const sourceFolder = join(__dirname, "../src");
const sources: SourceText[] = readdirSync(sourceFolder, { recursive: true, encoding: "utf8" })
  .filter((path) => /\.tsx?$/.test(path))
  .map((path) => ({ path: path.split("\\").join("/"), text: readFileSync(join(sourceFolder, path), "utf8") }));
const edges = importEdges(sources);

describe("the pages' folders", () => {
  it("import down the layers only", () => {
    expect(edges.length).toBeGreaterThan(300);
    const breaches = layerBreaches(sources, edges);
    expect(breaches, breaches.join("\n")).toHaveLength(0);
  });

  it("never import each other in a circle", () => {
    const cycles = unitCycles(edges).map((cycle) => cycle.join(" -> "));
    expect(cycles, cycles.join("\n")).toHaveLength(0);
  });

  it("name what only tests use as a fixture", () => {
    const misnamed = fixtureMisnames(sources, edges);
    expect(misnamed, misnamed.join("\n")).toHaveLength(0);
  });
});

describe("the import graph", () => {
  const source = (path: string, ...imports: string[]): SourceText => ({ path, text: imports.map((from) => `import { x } from "${from}";`).join("\n") });

  it("resolves relative imports to modules, and leaves packages and stylesheets out", () => {
    const sources = [
      source("shared/a.ts", "./b", "react", "../styles/x.css", "./controls"),
      source("shared/b.tsx"),
      source("shared/controls/index.ts"),
      { path: "shared/c.test.ts", text: 'vi.mock("./b", () => ({}));\nconst lazy = await import("./a");' },
    ];
    expect(importEdges(sources)).toEqual([
      { from: "shared/a.ts", to: "shared/b.tsx" },
      { from: "shared/a.ts", to: "shared/controls/index.ts" },
      { from: "shared/c.test.ts", to: "shared/b.tsx" },
      { from: "shared/c.test.ts", to: "shared/a.ts" },
    ]);
  });

  it.each([
    ["shared/ importing api/", [source("shared/startPage.tsx", "../api/imageCache"), source("api/imageCache.ts")], ["shared/startPage.tsx -> api/imageCache.ts: imports upwards"]],
    ["a shared test importing api/", [source("shared/x.test.ts", "../api/apiError"), source("api/apiError.ts")], ["shared/x.test.ts -> api/apiError.ts: imports upwards"]],
    ["api/ importing a page", [source("api/a.ts", "../main/shell/servers"), source("main/shell/servers.ts")], ["api/a.ts -> main/shell/servers.ts: imports upwards"]],
    ["api/ drawing a shared control", [source("api/a.ts", "../shared/controls/Button"), source("shared/controls/Button.tsx")], ["api/a.ts -> shared/controls/Button.tsx: api/ draws nothing"]],
    ["a component in api/", [source("api/Avatar.tsx")], ["api/Avatar.tsx: a component in api/"]],
    ["api/ on the shared foundation, pages on both", [source("api/a.ts", "../shared/frontendLog"), source("shared/frontendLog.ts"), source("main/x/y.ts", "../../api/a", "../../shared/frontendLog")], []],
  ])("finds %s", (_case, sources, breaches) => {
    expect(layerBreaches(sources, importEdges(sources))).toEqual(breaches);
  });

  it("finds circles between folders and between the main page's areas, not inside one", () => {
    const sources = [
      source("main/shell/Router.tsx", "../settings/Layout"),
      source("main/settings/Layout.tsx", "../shell/TitleBar"),
      source("main/shell/TitleBar.tsx"),
      source("main/account/a.ts", "./b"),
      source("main/account/b.ts", "./a"),
      source("main/MainApp.tsx", "./shell/Router"),
    ];
    expect(unitCycles(importEdges(sources))).toEqual([["main/settings", "main/shell", "main/settings"]]);
  });

  it("asks what only tests use to be named a fixture, and keeps fixtures out of the code", () => {
    const sources = [
      source("overlay/testKeys.ts"),
      source("overlay/keys.fixture.ts", "./cardState"),
      source("overlay/cardState.ts", "./keys.fixture"),
      source("overlay/OverlayCard.tsx", "./cardState"),
      source("overlay/cardState.test.ts", "./testKeys", "./keys.fixture", "./cardState"),
    ];
    expect(fixtureMisnames(sources, importEdges(sources))).toEqual([
      "overlay/testKeys.ts: only tests use it, so it is a fixture",
      "overlay/keys.fixture.ts: a fixture used outside the tests",
    ]);
  });
});

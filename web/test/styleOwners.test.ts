/// <reference types="node" />
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { joinPath } from "./importGraph";
import { holdsRules, layerStatements, ownerConflicts, sheetImports, type StyleSheetText } from "./styleOwners";

// Read from disk: the test run hands CSS modules over empty.
const sourceFolder = join(__dirname, "../src");
const sheets: StyleSheetText[] = readdirSync(sourceFolder, { recursive: true, encoding: "utf8" })
  .filter((path) => path.endsWith(".css"))
  .map((path) => ({ path, text: readFileSync(join(sourceFolder, path), "utf8") }));

describe("the pages' stylesheets", () => {
  it("give every class and keyframes name one owning sheet", () => {
    expect(sheets.length).toBeGreaterThan(10);
    expect(ownerConflicts(sheets).map((conflict) => conflict.selectors)).toEqual([]);
  });

  it("put every sheet with rules into a layer, and declare the layer order once", () => {
    const imports = sheets.flatMap(sheetImports);
    const layered = new Set(imports.filter((entry) => entry.layer !== null).map((entry) => joinPath(entry.from, entry.url)));
    const unlayered = sheets.filter((sheet) => holdsRules(sheet) && !layered.has(sheet.path)).map((sheet) => sheet.path);
    expect(unlayered).toEqual([]);
    expect(imports.filter((entry) => entry.layer === null)).toEqual([]);

    const statements = sheets.flatMap((sheet) => layerStatements(sheet).map((names) => ({ path: sheet.path, names })));
    expect(statements).toHaveLength(1);
    const declared = statements[0]?.names ?? [];
    const used = [...new Set(imports.map((entry) => (entry.layer ?? "").split(".")[0]))];
    expect(used.filter((name) => !declared.includes(name ?? ""))).toEqual([]);
  });
});

describe("ownerConflicts", () => {
  const sheet = (path: string, text: string): StyleSheetText => ({ path, text });

  it.each([
    ["one class in two sheets", [sheet("a.css", ".x { color: red; }"), sheet("b.css", ".x:hover { color: blue; }")], ["x"]],
    ["a class styled inside a media query elsewhere", [sheet("a.css", ".x {}"), sheet("b.css", "@media (min-width: 1px) { .y, .x .z {} }")], ["x"]],
    ["the same keyframes twice", [sheet("a.css", "@keyframes pulse { 50% { opacity: 0; } }"), sheet("b.css", "@keyframes pulse { to { opacity: 1; } }")], ["pulse"]],
    ["a contextual rule owned by its first class", [sheet("a.css", ".x {}"), sheet("b.css", ".row:hover .x {}")], []],
    ["a list inside :not stays one selector", [sheet("a.css", ".frame > :not(.x, .y) {}"), sheet("b.css", ".x {}")], []],
    ["commented-out rules", [sheet("a.css", ".x {}"), sheet("b.css", "/* .x {} */ .w {}")], []],
    ["rules of one sheet only", [sheet("a.css", ".x {} .x:hover {} .x .y {}")], []],
  ])("%s", (_case, given, names) => {
    expect(ownerConflicts(given).map((conflict) => conflict.name)).toEqual(names);
  });
});

// @vitest-environment node
import { parseAst, type Plugin, transformWithEsbuild } from "vite";
import { describe, expect, it } from "vitest";
import { componentNames, nameComponents } from "./componentNames";

// A module as the JSX step leaves it, with every way the pages declare a component.
const MODULE = `
const memo = (render) => render;
function Card() { return "card"; }
export function Outer() { function Inner() {} return Inner; }
export default function Page() { return "page"; }
export const Arrow = () => "arrow";
const Row = memo(function Row() { return "row"; });
const helper = () => "helper";
var Legacy = () => "legacy";
const Colors = Object.freeze({ red: "#f00" });
export class Boundary {}
export { Card, Row, helper, Legacy, Colors };
`;

// The module as the pages ship it: named, minified, then run.
async function shipped(code: string): Promise<Record<string, unknown>> {
  const named = nameComponents(code) ?? code;
  const { code: minified } = await transformWithEsbuild(named, "module.js", { minify: true, format: "cjs" });
  const module = { exports: {} as Record<string, unknown> };
  new Function("module", "exports", minified)(module, module.exports);
  return module.exports;
}

describe("component names in the minified pages", () => {
  it.each([
    ["a function", "Card", "card"],
    ["an exported function", "Outer", undefined],
    ["the default export", "default", "page"],
    ["an arrow function in a constant", "Arrow", "arrow"],
    ["a named function given to memo", "Row", "row"],
  ])("keeps the source name of %s as its displayName, and its behaviour", async (_, exported, result) => {
    const component = (await shipped(MODULE))[exported] as ((...args: unknown[]) => unknown) & { displayName?: string };
    const source = exported === "default" ? "Page" : exported;
    // The minifier renamed it, so only the displayName can tell where a crash happened.
    expect(component.name).not.toBe(source);
    expect(component.displayName).toBe(source);
    if (result !== undefined) expect(component()).toBe(result);
  });

  it("leaves what is no component alone, a frozen PascalCase value included", async () => {
    const exports = await shipped(MODULE);
    const inner = (exports.Outer as () => { displayName?: string })();
    expect([inner, exports.helper, exports.Legacy, exports.Colors, exports.Boundary].map((value) => (value as { displayName?: string }).displayName)).toEqual([
      undefined,
      undefined,
      undefined,
      undefined,
      undefined,
    ]);
    expect(nameComponents("const limit = 3;\nexport function helper() { return limit; }\n")).toBeNull();
  });

  it("names components only in the pages' own .tsx modules", () => {
    const plugin = componentNames("/app/web/src") as Plugin & { transform: (code: string, id: string) => { code: string } | null };
    const context = { parse: (code: string) => parseAst(code) };
    const code = "export function Card() {}\n";
    const named = (id: string) => plugin.transform.call(context, code, id)?.code ?? null;
    expect(named("/app/web/src/main/Card.tsx")).toContain('Card.displayName = "Card";');
    expect(named("/app/web/src/main/Card.tsx?used")).toContain('Card.displayName = "Card";');
    expect(named("/app/web/src/main/card.ts")).toBeNull();
    expect(named("/app/web/node_modules/lib/Card.tsx")).toBeNull();
    expect(named("/app/web/srcOther/Card.tsx")).toBeNull();
  });
});

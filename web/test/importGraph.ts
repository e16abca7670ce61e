// The pages' import graph between their folders. api/ speaks to the service, shared/ holds the foundation and
// what every page draws, the pages stand on both; each area of the main page is a unit of its own. Imports point
// down the layers and never round in a circle, and a module that only tests use is named as a fixture.

export interface SourceText {
  /** Path under src/, with "/" separators. */
  path: string;
  text: string;
}

export interface ImportEdge {
  from: string;
  to: string;
}

// Lower layers never import higher ones; units of one layer may import each other, but not in a circle.
const LAYERS: readonly (readonly string[])[] = [["config", "styles"], ["shared"], ["api"], ["overlay", "panel", "main"]];

const EXTENSIONS = ["", ".ts", ".tsx", "/index.ts", "/index.tsx"];

export const isTest = (path: string): boolean => /\.test\.tsx?$/.test(path);
export const isFixture = (path: string): boolean => /\.fixture\.tsx?$/.test(path);
const isModule = (path: string): boolean => /\.tsx?$/.test(path) && !path.endsWith(".d.ts");

function specifiers(text: string): string[] {
  const pattern = /(?:\bfrom\s*|\bimport\s*\(?\s*|\bvi\.mock\(\s*)["']([^"']+)["']/g;
  return [...text.matchAll(pattern)].map((match) => match[1] ?? "");
}

/** A relative path resolved against the folder of the file at `from` (both relative to one root). */
export function joinPath(from: string, relative: string): string {
  const parts = from.split("/").slice(0, -1);
  for (const step of relative.split("/")) {
    if (step === "..") parts.pop();
    else if (step !== ".") parts.push(step);
  }
  return parts.join("/");
}

/** Every import of one source module by another (stylesheets and data files are left out). */
export function importEdges(sources: readonly SourceText[]): ImportEdge[] {
  const known = new Set(sources.map((source) => source.path));
  const edges: ImportEdge[] = [];
  for (const source of sources) {
    for (const specifier of specifiers(source.text)) {
      if (!specifier.startsWith(".")) continue;
      const base = joinPath(source.path, specifier);
      const target = EXTENSIONS.map((extension) => base + extension).find((path) => known.has(path));
      if (target !== undefined && target !== source.path) edges.push({ from: source.path, to: target });
    }
  }
  return edges;
}

/** The folder a module belongs to: its top folder, or under main/ its area ("main" alone for the entry files). */
export function unitOf(path: string): string {
  const [top = "", area] = path.split("/");
  if (top === "main" && area !== undefined && path.split("/").length > 2) return `main/${area}`;
  return top;
}

const layerOf = (unit: string): number => LAYERS.findIndex((layer) => layer.includes(unit.split("/")[0] ?? ""));

/** Imports from a lower layer into a higher one, and into api/ a component or one out of shared/controls. */
export function layerBreaches(sources: readonly SourceText[], edges: readonly ImportEdge[]): string[] {
  const breaches: string[] = [];
  for (const { from, to } of edges) {
    const fromLayer = layerOf(unitOf(from));
    const toLayer = layerOf(unitOf(to));
    if (fromLayer < 0 || toLayer < 0) breaches.push(`${from} -> ${to}: outside the known folders`);
    else if (toLayer > fromLayer) breaches.push(`${from} -> ${to}: imports upwards`);
    else if (unitOf(from) === "api" && to.startsWith("shared/controls/")) breaches.push(`${from} -> ${to}: api/ draws nothing`);
  }
  for (const { path } of sources) {
    if (unitOf(path) === "api" && path.endsWith(".tsx") && !isTest(path)) breaches.push(`${path}: a component in api/`);
  }
  return breaches;
}

/** Each circle of imports between units, as the units in order (the first repeated at the end). */
export function unitCycles(edges: readonly ImportEdge[]): string[][] {
  const next = new Map<string, Set<string>>();
  for (const { from, to } of edges) {
    const [a, b] = [unitOf(from), unitOf(to)];
    if (a === b) continue;
    next.set(a, (next.get(a) ?? new Set()).add(b));
  }
  const cycles: string[][] = [];
  const units = [...next.keys()].sort();
  // Each circle is reported once, from its alphabetically first unit.
  const walk = (start: string, at: string, trail: string[]) => {
    for (const unit of [...(next.get(at) ?? [])].sort()) {
      if (unit === start) cycles.push([...trail, start]);
      else if (unit > start && !trail.includes(unit)) walk(start, unit, [...trail, unit]);
    }
  };
  for (const unit of units) walk(unit, unit, [unit]);
  return cycles;
}

/** Fixtures named like modules (used by tests alone), and fixtures that code outside the tests uses. */
export function fixtureMisnames(sources: readonly SourceText[], edges: readonly ImportEdge[]): string[] {
  const users = new Map<string, string[]>();
  for (const { from, to } of edges) users.set(to, [...(users.get(to) ?? []), from]);
  const findings: string[] = [];
  for (const { path } of sources) {
    if (!isModule(path) || isTest(path)) continue;
    const by = users.get(path) ?? [];
    const testsOnly = by.length > 0 && by.every((user) => isTest(user) || isFixture(user));
    if (testsOnly && !isFixture(path)) findings.push(`${path}: only tests use it, so it is a fixture`);
    if (isFixture(path) && !testsOnly) findings.push(`${path}: a fixture used outside the tests`);
  }
  return findings;
}

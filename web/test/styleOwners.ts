// Which stylesheet owns each class: every selector belongs to the first class it names, and a class belongs to
// one stylesheet. With each sheet in its own cascade layer that keeps a rule's winner readable from the layer
// order alone; two sheets styling one class would again win by whichever loads last.

export interface StyleSheetText {
  path: string;
  text: string;
}

export interface StyleRuleOwner {
  /** The class (without its dot) or the keyframes name. */
  name: string;
  kind: "class" | "keyframes";
  path: string;
  selector: string;
}

export interface OwnerConflict {
  name: string;
  kind: StyleRuleOwner["kind"];
  paths: string[];
  selectors: string[];
}

const WHOLE_BLOCK_AT_RULES = new Set(["media", "supports", "layer", "container"]);

function stripComments(text: string): string {
  return text.replace(/\/\*[\s\S]*?\*\//g, " ");
}

// Index just past the block that opens at `open` (text[open] === "{"), skipping strings.
function blockEnd(text: string, open: number): number {
  let depth = 0;
  for (let i = open; i < text.length; i += 1) {
    const char = text[i];
    if (char === '"' || char === "'") {
      const close = text.indexOf(char, i + 1);
      i = close < 0 ? text.length : close;
    } else if (char === "{") depth += 1;
    else if (char === "}") {
      depth -= 1;
      if (depth === 0) return i + 1;
    }
  }
  return text.length;
}

interface Visit {
  onRule: (selectorList: string, layer: string | null) => void;
  onKeyframes: (name: string, layer: string | null) => void;
  onLayerStatement: (names: string[]) => void;
}

function walk(text: string, layer: string | null, visit: Visit): void {
  let at = 0;
  while (at < text.length) {
    const brace = text.indexOf("{", at);
    const semicolon = text.indexOf(";", at);
    if (brace < 0 && semicolon < 0) return;
    if (semicolon >= 0 && (brace < 0 || semicolon < brace)) {
      const statement = text.slice(at, semicolon).trim();
      const layerStatement = /^@layer\s+(.+)$/s.exec(statement);
      if (layerStatement?.[1] !== undefined) visit.onLayerStatement(layerStatement[1].split(",").map((name) => name.trim()));
      at = semicolon + 1;
      continue;
    }
    const prelude = text.slice(at, brace).trim();
    const end = blockEnd(text, brace);
    const body = text.slice(brace + 1, end - 1);
    const atRule = /^@([\w-]+)\s*(.*)$/s.exec(prelude);
    if (atRule) {
      const keyword = atRule[1] ?? "";
      const rest = atRule[2] ?? "";
      if (keyword === "keyframes") visit.onKeyframes(rest.trim(), layer);
      else if (keyword === "layer") {
        const name = rest.trim();
        walk(body, layer === null ? name : `${layer}.${name}`, visit);
      } else if (WHOLE_BLOCK_AT_RULES.has(keyword)) walk(body, layer, visit);
    } else if (prelude !== "") visit.onRule(prelude, layer);
    at = end;
  }
}

// Splits on top-level commas only, so `:not(.a, .b)` stays whole.
export function splitSelectorList(list: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < list.length; i += 1) {
    if (list[i] === "(") depth += 1;
    else if (list[i] === ")") depth -= 1;
    else if (list[i] === "," && depth === 0) {
      parts.push(list.slice(start, i).trim());
      start = i + 1;
    }
  }
  parts.push(list.slice(start).trim());
  return parts.filter((part) => part !== "");
}

export function firstClass(selector: string): string | null {
  return /\.(-?[_a-zA-Z][\w-]*)/.exec(selector)?.[1] ?? null;
}

export function ruleOwners(sheets: StyleSheetText[]): StyleRuleOwner[] {
  const owners: StyleRuleOwner[] = [];
  for (const sheet of sheets) {
    walk(stripComments(sheet.text), null, {
      onRule: (list) => {
        for (const selector of splitSelectorList(list)) {
          const name = firstClass(selector);
          if (name !== null) owners.push({ name, kind: "class", path: sheet.path, selector });
        }
      },
      onKeyframes: (name) => owners.push({ name, kind: "keyframes", path: sheet.path, selector: `@keyframes ${name}` }),
      onLayerStatement: () => {},
    });
  }
  return owners;
}

/** Every class or keyframes name whose rules stand in more than one stylesheet. */
export function ownerConflicts(sheets: StyleSheetText[]): OwnerConflict[] {
  const byName = new Map<string, StyleRuleOwner[]>();
  for (const owner of ruleOwners(sheets)) {
    const key = `${owner.kind}:${owner.name}`;
    byName.set(key, [...(byName.get(key) ?? []), owner]);
  }
  const conflicts: OwnerConflict[] = [];
  for (const owners of byName.values()) {
    const paths = [...new Set(owners.map((owner) => owner.path))];
    const [first] = owners;
    if (paths.length < 2 || first === undefined) continue;
    conflicts.push({
      name: first.name,
      kind: first.kind,
      paths,
      selectors: owners.map((owner) => `${owner.path}: ${owner.selector}`),
    });
  }
  return conflicts;
}

/** Whether a sheet holds any rule of its own (an entry sheet holds only imports and layer statements). */
export function holdsRules(sheet: StyleSheetText): boolean {
  let found = false;
  walk(stripComments(sheet.text), null, {
    onRule: () => (found = true),
    onKeyframes: () => (found = true),
    onLayerStatement: () => {},
  });
  return found;
}

export interface SheetImport {
  from: string;
  url: string;
  layer: string | null;
}

/** The sheet's imports, each with the layer it puts the imported sheet in. */
export function sheetImports(sheet: StyleSheetText): SheetImport[] {
  const pattern = /@import\s+(?:url\(\s*)?["']([^"']+)["']\s*\)?\s*(?:layer\(\s*([^)\s]+)\s*\))?[^;]*;/g;
  return [...stripComments(sheet.text).matchAll(pattern)].map((match) => ({
    from: sheet.path,
    url: match[1] ?? "",
    layer: match[2] ?? null,
  }));
}

/** The layer order statements of a sheet, each as its list of names. */
export function layerStatements(sheet: StyleSheetText): string[][] {
  const statements: string[][] = [];
  walk(stripComments(sheet.text), null, {
    onRule: () => {},
    onKeyframes: () => {},
    onLayerStatement: (names) => statements.push(names),
  });
  return statements;
}

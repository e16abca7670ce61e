// Where a real-program flow finds an element by one of the pages' style classes. The flows find elements by
// role, label or data-test attribute, so that renaming a class for the cascade cannot break them.

export interface FlowText {
  path: string;
  text: string;
}

export interface ClassLookup {
  path: string;
  line: number;
  /** The class named, or the start of it for a partial match on the class attribute. */
  name: string;
}

const CLASS_NAME = String.raw`tolvo-[A-Za-z0-9_-]*`;
const CLASS_SELECTOR = new RegExp(String.raw`\.(${CLASS_NAME})`, "g");
// A styled class named whole: in a selector (`.tolvo-x`, `button.tolvo-x`), or on its own as a "class name"
// lookup, `classList.contains` or a test of the class attribute give it.
const WHOLE_NAME = new RegExp(String.raw`(?<![\w-])(${CLASS_NAME})(?![\w-])`, "g");
// `[class*='tolvo-x']` and the other matches on the class attribute, which may name only part of a class.
const CLASS_ATTRIBUTE = new RegExp(String.raw`\[\s*class\s*[~|^$*]?=\s*["']?(?:[^"'\]]*\s)?(${CLASS_NAME})`, "g");

/** The classes the pages' stylesheets style, without their dots. */
export function styleClasses(sheets: readonly string[]): Set<string> {
  const names = new Set<string>();
  for (const sheet of sheets) {
    for (const match of sheet.matchAll(CLASS_SELECTOR)) names.add(match[1] ?? "");
  }
  return names;
}

/**
 * Every place in `flow` that finds an element by a style class: a styled class named whole, or a match on the
 * class attribute. Only styled classes count, which leaves the program's links, names and files alone.
 */
export function classLookups(flow: FlowText, classes: ReadonlySet<string>): ClassLookup[] {
  return flow.text.split("\n").flatMap((text, index) => {
    const names = new Set([
      ...[...text.matchAll(WHOLE_NAME)].map((match) => match[1] ?? "").filter((name) => classes.has(name)),
      ...[...text.matchAll(CLASS_ATTRIBUTE)].map((match) => match[1] ?? ""),
    ]);
    return [...names].map((name) => ({ path: flow.path, line: index + 1, name }));
  });
}

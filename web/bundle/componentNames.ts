// Minified pages still name their components where they crash. WebKit's stack frames, from which React builds
// a component stack, name a function by its `displayName` when it has one; so each component of our own
// modules gets its source name as `displayName` before the minifier renames it.
import { type Plugin, parseAst } from "vite";

type Parse = (code: string) => unknown;

interface Insertion {
  at: number;
  text: string;
}

interface Node {
  type: string;
  start: number;
  end: number;
  [key: string]: unknown;
}

const COMPONENT_NAME = /^[A-Z][A-Za-z0-9_$]*$/;

const isNode = (value: unknown): value is Node =>
  typeof value === "object" && value !== null && typeof (value as { type?: unknown }).type === "string";

function componentName(node: unknown): string | null {
  if (!isNode(node) || node.type !== "Identifier") return null;
  const name = node.name;
  return typeof name === "string" && COMPONENT_NAME.test(name) ? name : null;
}

const naming = (name: string): string => `${name}.displayName = ${JSON.stringify(name)};`;

// The names a top-level statement declares for a component: functions, and arrow functions kept in a constant.
function declaredComponents(statement: Node): string[] {
  const declaration = statement.type.startsWith("Export") && isNode(statement.declaration) ? statement.declaration : statement;
  if (declaration.type === "FunctionDeclaration") {
    const name = componentName(declaration.id);
    return name ? [name] : [];
  }
  if (declaration.type !== "VariableDeclaration" || declaration.kind === "var") return [];
  return (declaration.declarations as Node[])
    .filter((declarator) => isNode(declarator.init) && declarator.init.type === "ArrowFunctionExpression")
    .flatMap((declarator) => componentName(declarator.id) ?? []);
}

// A named function expression (as in `memo(function Row() {...})`) has no binding outside itself, so it is
// named in place.
function collectExpressions(node: Node, found: Insertion[]): void {
  const name = node.type === "FunctionExpression" ? componentName(node.id) : null;
  if (name) {
    found.push({ at: node.start, text: "Object.assign(" }, { at: node.end, text: `, { displayName: ${JSON.stringify(name)} })` });
  }
  for (const [key, value] of Object.entries(node)) {
    if (key === "type") continue;
    for (const child of Array.isArray(value) ? value : [value]) if (isNode(child)) collectExpressions(child, found);
  }
}

// The module's code with each component named; null when it has none.
export function nameComponents(code: string, parse: Parse = parseAst): string | null {
  const program = parse(code);
  if (!isNode(program)) return null;
  const found: Insertion[] = [];
  collectExpressions(program, found);
  for (const statement of program.body as Node[]) {
    found.push(...declaredComponents(statement).map((name) => ({ at: statement.end, text: `\n${naming(name)}` })));
  }
  if (found.length === 0) return null;
  // Later places first, so earlier offsets stay valid; texts at one place keep the order they were found in.
  const ordered = found.map((insertion, index) => ({ ...insertion, index })).sort((a, b) => b.at - a.at || b.index - a.index);
  let named = code;
  for (const { at, text } of ordered) named = named.slice(0, at) + text + named.slice(at);
  return named;
}

// Only the pages' own component modules: libraries keep their code as they ship it.
export function componentNames(sourceRoot: string): Plugin {
  const root = sourceRoot.endsWith("/") ? sourceRoot : `${sourceRoot}/`;
  return {
    name: "tolvo-component-names",
    apply: "build",
    // After the TypeScript and JSX are gone, so the module is plain JavaScript to parse.
    enforce: "post",
    transform(code, id) {
      const path = id.split("?", 1)[0] ?? id;
      if (!path.startsWith(root) || !path.endsWith(".tsx")) return null;
      const named = nameComponents(code, (text) => this.parse(text));
      return named === null ? null : { code: named, map: null };
    },
  };
}

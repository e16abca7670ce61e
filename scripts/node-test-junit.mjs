// A JUnit reporter for node's test runner that also works on Debian 12's Node.js 18, which has no built-in
// "junit" reporter: `node --test --test-reporter=./scripts/node-test-junit.mjs --test-reporter-destination=F`.
// Every test without subtests is one <testcase>; a test with subtests only groups them.

const escape = (text) =>
  String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

function errorText(error) {
  if (!error) return "failed";
  const cause = error.cause ?? error;
  return cause?.stack ?? cause?.message ?? String(cause);
}

export default async function* junit(source) {
  const cases = [];
  const childSeen = [];
  for await (const event of source) {
    if (event.type !== "test:pass" && event.type !== "test:fail") continue;
    const { name, nesting = 0, details = {}, skip, todo, file } = event.data;
    const hasChildren = childSeen[nesting + 1] === true;
    childSeen[nesting + 1] = false;
    childSeen[nesting] = true;
    if (hasChildren || details.type === "suite") continue;
    const seconds = ((details.duration_ms ?? 0) / 1000).toFixed(3);
    let body = "";
    if (event.type === "test:fail") body = `<failure message="${escape(errorText(details.error).split("\n")[0])}">${escape(errorText(details.error))}</failure>`;
    else if (skip !== undefined || todo !== undefined) body = "<skipped/>";
    cases.push(`  <testcase classname="${escape(file ?? "node")}" name="${escape(name)}" time="${seconds}">${body}</testcase>`);
  }
  const failures = cases.filter((c) => c.includes("<failure")).length;
  yield `<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="node" tests="${cases.length}" failures="${failures}">\n` +
    `${cases.join("\n")}\n</testsuite>\n`;
}

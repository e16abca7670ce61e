// Turns ESLint's JSON report into JUnit for `make test`'s summary: one test case per linted file, failed
// when the file has any finding. Usage: node scripts/eslint-junit.mjs <eslint.json> <junit.xml> <base folder>
import { readFileSync, writeFileSync } from "node:fs";
import { relative } from "node:path";

const [reportPath, junitPath, base] = process.argv.slice(2);
const escape = (text) =>
  String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const results = JSON.parse(readFileSync(reportPath, "utf8"));
const cases = results.map((result) => {
  const file = relative(base, result.filePath);
  const findings = result.messages.map((m) => `${file}:${m.line}:${m.column} ${m.ruleId ?? "parse"}: ${m.message.split("\n")[0]}`);
  const body = findings.length === 0 ? "" : `<failure message="${escape(findings[0])}">${escape(findings.join("\n"))}</failure>`;
  return `  <testcase classname="eslint" name="${escape(file)}">${body}</testcase>`;
});
const failures = cases.filter((entry) => entry.includes("<failure")).length;
writeFileSync(
  junitPath,
  `<?xml version="1.0" encoding="UTF-8"?>\n<testsuites>\n <testsuite name="page-lint" tests="${cases.length}" failures="${failures}">\n${cases.join("\n")}\n </testsuite>\n</testsuites>\n`,
);
for (const result of results)
  for (const m of result.messages) console.log(`${relative(base, result.filePath)}:${m.line}:${m.column} ${m.ruleId ?? "parse"}: ${m.message.split("\n")[0]}`);
console.log(`page-lint: ${cases.length - failures} files clean, ${failures} with findings`);
process.exit(failures > 0 ? 1 : 0);

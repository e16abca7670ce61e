// Sums the JUnit reports of every suite into the one closing line of `make test`.
// Exits non-zero when a test failed or when no test ran at all.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const folder = process.argv[2];
let passed = 0, failed = 0, skipped = 0;

for (const name of readdirSync(folder).filter((n) => n.endsWith(".xml"))) {
  const xml = readFileSync(join(folder, name), "utf8");
  for (const match of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const body = match[2] ?? "";
    const tag = match[0].slice(0, match[0].indexOf(">"));
    if (/<(failure|error)\b/.test(body)) failed++;
    else if (/<skipped\b/.test(body) || /status="(notrun|disabled)"/.test(tag)) skipped++;
    else passed++;
  }
}

console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ""}`);
process.exit(failed > 0 || passed + failed === 0 ? 1 : 0);

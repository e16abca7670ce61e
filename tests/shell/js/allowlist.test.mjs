// The allowlist hook, run as the isolation world runs it: the script file in a context of its own.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const root = fileURLToPath(new URL("../../../", import.meta.url));
const hookSource = readFileSync(`${root}isolation/ipc-allowlist.js`, "utf8");
const { cases } = JSON.parse(readFileSync(`${root}tests/shell/allowlist_cases.json`, "utf8"));

function loadHook() {
  const warnings = [];
  const context = vm.createContext({ console: { warn: (text) => warnings.push(text) } });
  vm.runInContext(hookSource, context, { filename: "ipc-allowlist.js" });
  return { context, warnings };
}

const specials = { NaN: NaN, Infinity: Infinity, "-Infinity": -Infinity, undefined: undefined };

function decode(value) {
  if (Array.isArray(value)) return value.map(decode);
  if (value !== null && typeof value === "object") {
    if ("$special" in value) return specials[value.$special];
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, decode(item)]));
  }
  return value;
}

for (const c of cases) {
  test(`allowlist: ${c.name}`, () => {
    const { context, warnings } = loadHook();
    const message = { cmd: c.cmd, callback: 11, error: 12, options: { headers: {} } };
    if ("payload" in c) message.payload = decode(c.payload);
    const result = context.IpcAllowlist(message);
    assert.equal(context.allowed(message.cmd, message.payload), c.allowed);
    if (c.allowed) {
      assert.equal(result, message, "an allowed message passes unchanged");
      assert.deepEqual(warnings, []);
    } else {
      assert.equal(result.cmd, "blocked");
      assert.deepEqual({ ...result.payload }, {});
      // The reply still finds the same call.
      assert.equal(result.callback, 11);
      assert.equal(result.error, 12);
      assert.deepEqual(result.options, message.options);
      assert.equal(warnings.length, 1);
      if (c.warning) assert.equal(warnings[0], c.warning);
      assert.notEqual(result, message, "the page's own message object is not changed");
      assert.equal(message.cmd, c.cmd);
    }
  });
}

test("allowlist: the hook is installed for the isolation world", () => {
  const { context } = loadHook();
  assert.equal(context.__TOLVO_ISOLATION_HOOK__, context.IpcAllowlist);
});

test("allowlist: a command name whose text conversion throws is still refused with a warning", () => {
  const { context, warnings } = loadHook();
  const result = context.IpcAllowlist({ cmd: { toString() { throw new Error("no"); } }, callback: 1, error: 2 });
  assert.equal(result.cmd, "blocked");
  assert.equal(warnings.length, 1);
});

test("allowlist: the page of the isolation frame runs the hook file itself, with no copy of its own", () => {
  const page = readFileSync(`${root}isolation/index.html`, "utf8");
  assert.match(page, /<title>Tolvo Dunmo isolation<\/title>/);
  const scripts = [...page.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)];
  assert.deepEqual(
    scripts.map(([, attributes, body]) => [attributes.trim(), body.trim()]),
    [['src="ipc-allowlist.js"', ""]],
  );
});

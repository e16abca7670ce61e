// The page-side API outside the shell (a plain browser, the page tests): calls fail with a clear text and
// nothing throws at import time. Inside the shell it is tested by the GUI tests.
import { test } from "node:test";
import assert from "node:assert/strict";

const api = await import(process.env.TOLVO_SHELL_API_BUNDLE);

test("page api: outside the shell nothing claims to be the shell", () => {
  assert.equal(api.isInShell(), false);
});

test("page api: invoke rejects with the not-in-shell text", async () => {
  await assert.rejects(api.invoke("snapshot"), (error) => error === api.notInShell);
  await assert.rejects(api.log.info("x"), (error) => error === api.notInShell);
  await assert.rejects(api.listen("tolvo://x", () => {}), (error) => error === api.notInShell);
});

test("page api: a channel travels as its text form", () => {
  const channel = new api.Channel();
  assert.equal(JSON.stringify({ progress: channel }), '{"progress":"__CHANNEL__:0"}');
});

test("page api: the current window needs the shell", () => {
  assert.throws(() => api.getCurrentWindow(), /not running inside the desktop shell/);
});

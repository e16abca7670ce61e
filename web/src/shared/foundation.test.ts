import { afterEach, describe, expect, it, vi } from "vitest";
import { installShellBridge, loggedLines, type InstalledBridge } from "../../test/shellBridge";
import { describeError } from "./describeError";
import { log, logNotice } from "./frontendLog";
import { diagnosticLog, NativeCommands, UnexpectedReply } from "./nativeCommands";

const ERROR = 5;
const WARN = 4;

let bridge: InstalledBridge | null = null;
afterEach(() => {
  bridge?.remove();
  bridge = null;
  vi.restoreAllMocks();
});

describe("commands", () => {
  it("log a failed command once and hand the caller the very same error", async () => {
    const failure = "Something went wrong. Try again. (E_RUNTIME)";
    bridge = installShellBridge((cmd) => (cmd === "update_settings" ? Promise.reject(failure) : null));
    const settings = { capture: { width: 300, height: 100 }, behaviour: {} } as never;
    await expect(NativeCommands.updateSettings(settings)).rejects.toBe(failure);
    expect(bridge.invoke).toHaveBeenCalledWith("update_settings", { settings }, undefined);
    expect(loggedLines(bridge)).toEqual([[ERROR, `[ipc] update_settings: ${failure}`]]);
  });

  const entry = {
    id: "h1",
    username: "Ana",
    displayName: null,
    userId: 501,
    avatarUrl: null,
    hasVerifiedBadge: false,
    isBanned: false,
    created: null,
    verified: true,
    score: 0.9,
    captures: 1,
    firstSeen: 1,
    lastSeen: 2,
  };
  const candidate = { username: "Ana", raw: "Ana", bbox: { x: 0, y: 0, width: 9, height: 9 }, centreDistance: 1, fromMention: false, score: 1 };
  const keybinds = { capture: [{ id: "k", combo: "F8", isPrimary: true, name: "", platform: "any" }], global: [] };

  it.each<[string, (commands: typeof NativeCommands) => Promise<unknown>, unknown]>([
    ["a history entry", (c) => c.history(), [entry]],
    ["an empty history", (c) => c.clearHistory(), []],
    ["no overlay state", (c) => c.overlayState(), null],
    ["an error state", (c) => c.overlayState(), { stage: "error", message: "No name found" }],
    ["a shortcut change", (c) => c.deleteCaptureKeybind("k"), { keybinds, conflict: false }],
    ["an alternate", (c) => c.selectAlternate("Ana"), candidate],
    ["no update", (c) => c.checkUpdate(), null],
  ])("hand %s over as the back end sent it", async (_, call, reply) => {
    bridge = installShellBridge(() => reply);
    await expect(call(NativeCommands)).resolves.toEqual(reply);
  });

  it.each<[string, string, (commands: typeof NativeCommands) => Promise<unknown>, unknown]>([
    ["a history entry without its times", "history", (c) => c.history(), [entry, { ...entry, firstSeen: undefined, lastSeen: "x" }]],
    ["a history that is no list", "clear_history", (c) => c.clearHistory(), { entries: [] }],
    ["a state of a stage the card does not know", "overlay_state", (c) => c.overlayState(), { stage: "waiting" }],
    ["a finished state without its candidate", "overlay_state", (c) => c.overlayState(), { stage: "done", alternates: [], user: null, elapsedMs: 1, region: candidate.bbox }],
    ["a shortcut of an unknown platform", "label_capture_keybind", (c) => c.labelCaptureKeybind("k", "", "any"), { keybinds: { ...keybinds, capture: [{ ...keybinds.capture[0], platform: "linux" }] }, conflict: false }],
    ["a status snapshot without settings", "snapshot", (c) => c.snapshot(), { keybinds, displays: [], version: "1" }],
    ["a version that is a number", "check_update", (c) => c.checkUpdate(), 2],
    ["settings that are text", "update_settings", (c) => c.updateSettings({} as never), "saved"],
  ])("refuse %s with an error that names the command, logged once", async (_, command, call, reply) => {
    bridge = installShellBridge(() => reply);
    const failure = await call(NativeCommands).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(UnexpectedReply);
    expect(describeError(failure)).toBe(`UnexpectedReply: The reply to "${command}" was not understood`);
    expect(loggedLines(bridge)).toEqual([[ERROR, `[ipc] ${command}: UnexpectedReply: The reply to "${command}" was not understood`]]);
  });

  it("refuse a diagnostic log with a malformed record, without logging it", async () => {
    bridge = installShellBridge(() => [{ at: 1, level: "info", target: "app", message: "ok" }, { at: "1" }]);
    await expect(diagnosticLog()).rejects.toBeInstanceOf(UnexpectedReply);
    expect(loggedLines(bridge)).toEqual([]);
  });

  it("send an empty argument object when a command takes none", async () => {
    bridge = installShellBridge();
    await NativeCommands.hidePanel();
    expect(bridge.invoke).toHaveBeenCalledWith("hide_panel", {}, undefined);
  });

  it("call the diagnostic log without logging its failure", async () => {
    bridge = installShellBridge(() => Promise.reject("no log (E_RUNTIME)"));
    await expect(diagnosticLog()).rejects.toBe("no log (E_RUNTIME)");
    expect(loggedLines(bridge)).toEqual([]);
  });

  it("hand every message of the update's progress channel to the caller", async () => {
    bridge = installShellBridge();
    const events: unknown[] = [];
    await NativeCommands.installUpdate((event) => events.push(event));
    const [, payload] = bridge.invoke.mock.calls[0] as [string, { progress: unknown }];
    const channelText = JSON.parse(JSON.stringify(payload)).progress as string;
    expect(channelText).toMatch(/^__CHANNEL__:\d+$/);
    bridge.handlers.get(Number(channelText.split(":")[1]))?.({ event: "installing" });
    expect(events).toEqual([{ event: "installing" }]);
  });
});

describe("notices", () => {
  it.each([
    ["no error", undefined, "[notice] Sign-in didn't finish"],
    ["a command's error text", "Nope (E_RUNTIME)", "[notice] Sign-in didn't finish: Nope (E_RUNTIME)"],
  ])("with %s", (_case, error, line) => {
    bridge = installShellBridge();
    logNotice("Sign-in didn't finish", error);
    expect(loggedLines(bridge)).toEqual([[WARN, line]]);
  });
});

describe("log", () => {
  it("writes to the console at the same level outside the shell", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    log("warn", "api", "slow");
    expect(warn).toHaveBeenCalledWith("[api] slow");
  });

  it("never fails towards its caller when the bridge fails", () => {
    bridge = installShellBridge();
    bridge.invoke.mockImplementation(() => {
      throw new Error("bridge gone");
    });
    expect(() => log("error", "x", "y")).not.toThrow();
    bridge.invoke.mockRejectedValue("later failure");
    expect(() => log("error", "x", "y")).not.toThrow();
  });
});

describe("describeError", () => {
  const circular: Record<string, unknown> = {};
  circular.self = circular;
  const nameless = new Error("");
  nameless.name = "TypeError";
  it.each([
    ["an error without message", nameless, "TypeError"],
    ["a text", "Nope (E_RUNTIME)", "Nope (E_RUNTIME)"],
    ["an object with an empty body", { body: {} }, "ERROR: "],
    ["an object with a body", { body: { code: "X", detail: "why" } }, "X: why"],
    ["a number", 42, "42"],
    ["undefined", undefined, "undefined"],
    ["a value JSON cannot write", circular, "[object Object]"],
  ])("of %s", (_case, value, text) => {
    expect(describeError(value)).toBe(text);
  });
});

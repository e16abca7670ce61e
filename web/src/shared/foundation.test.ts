import { afterEach, describe, expect, it, vi } from "vitest";
import { installShellBridge, loggedLines, type InstalledBridge } from "../../test/shellBridge";
import { describeError } from "./describeError";
import { log, logNotice } from "./frontendLog";
import { diagnosticLog, NativeCommands } from "./nativeCommands";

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

import { describe, expect, it } from "vitest";
import { BUILD_SETTING_TYPES, parseBuildSettings } from "./buildSettingsSchema";

function validSettings(): Record<string, unknown> {
  return Object.fromEntries(
    Object.entries(BUILD_SETTING_TYPES).map(([key, type]) => [key, type === "number" ? 1420 : `value of ${key}`]),
  );
}

function withChange(change: (settings: Record<string, unknown>) => void): string {
  const settings = validSettings();
  change(settings);
  return JSON.stringify(settings);
}

describe("parseBuildSettings", () => {
  it("accepts complete settings and keeps only the known keys", () => {
    const result = parseBuildSettings(withChange((settings) => (settings.cmakeOnly = "x")));
    expect(result).toEqual({ ok: true, settings: validSettings() });
  });

  it("accepts an empty string where a string is asked for", () => {
    const result = parseBuildSettings(withChange((settings) => (settings.updatePublicKey = "")));
    expect(result.ok && result.settings.updatePublicKey).toBe("");
  });

  it.each([
    ["text that is not JSON", "{", /^not valid JSON \(/],
    ["an array", "[]", /^the settings must be a JSON object$/],
    ["null", "null", /^the settings must be a JSON object$/],
    ["a missing key", withChange((settings) => delete settings.apiOrigin), /^the setting "apiOrigin" is missing$/],
    ["a number given as text", withChange((settings) => (settings.devServerPort = "1420")), /^the setting "devServerPort" must be a number$/],
    ["text given as a number", withChange((settings) => (settings.version = 1)), /^the setting "version" must be a string$/],
    ["null for a string", withChange((settings) => (settings.webOrigin = null)), /^the setting "webOrigin" must be a string$/],
    ["a key only inherited", '{"__proto__": {"productName": "x"}}', /^the setting "productName" is missing$/],
  ])("refuses %s with a clear error", (_case, text, error) => {
    const result = parseBuildSettings(text);
    expect(result.ok).toBe(false);
    expect(result.ok ? "" : result.error).toMatch(error);
  });
});

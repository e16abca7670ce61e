// The settings that the native build and the pages share, with the type each must have in config/build.json.
// Read at build time by vite.config.ts, so this module must not touch the DOM or Node.
export const BUILD_SETTING_TYPES = {
  productName: "string",
  version: "string",
  identifier: "string",
  packageName: "string",
  apiOrigin: "string",
  webOrigin: "string",
  webDomain: "string",
  discordCdnOrigin: "string",
  gameApiOrigin: "string",
  robloxUsersOrigin: "string",
  robloxThumbnailsOrigin: "string",
  robloxMirrorUsersOrigin: "string",
  robloxMirrorThumbnailsOrigin: "string",
  updateEndpoint: "string",
  updatePublicKey: "string",
  isolationSchemaUuid: "string",
  isolationKeyUuid: "string",
  discordApplicationId: "string",
  joinLinkHost: "string",
  devServerPort: "number",
} as const;

type SettingTypes = typeof BUILD_SETTING_TYPES;
type ValueOfType<T> = T extends "number" ? number : string;

export type BuildSettings = { readonly [Key in keyof SettingTypes]: ValueOfType<SettingTypes[Key]> };

export type BuildSettingsResult = { ok: true; settings: BuildSettings } | { ok: false; error: string };

// Keys the pages do not know are left out, so the pages see exactly the typed settings.
export function parseBuildSettings(text: string): BuildSettingsResult {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    return { ok: false, error: `not valid JSON (${error instanceof Error ? error.message : String(error)})` };
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    return { ok: false, error: "the settings must be a JSON object" };
  }
  const source = parsed as Record<string, unknown>;
  const settings: Record<string, unknown> = {};
  for (const [key, type] of Object.entries(BUILD_SETTING_TYPES)) {
    if (!Object.hasOwn(source, key)) return { ok: false, error: `the setting "${key}" is missing` };
    const value = source[key];
    const matches = type === "number" ? typeof value === "number" && Number.isFinite(value) : typeof value === type;
    if (!matches) return { ok: false, error: `the setting "${key}" must be a ${type}` };
    settings[key] = value;
  }
  return { ok: true, settings: settings as BuildSettings };
}

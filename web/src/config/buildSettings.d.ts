import type { BuildSettings } from "./buildSettingsSchema";

declare global {
  // Replaced at build time with the checked contents of config/build.json (see vite.config.ts).
  const __BUILD_SETTINGS__: BuildSettings;
}

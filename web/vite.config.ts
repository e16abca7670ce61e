import { readFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { type BuildSettings, parseBuildSettings } from "./src/config/buildSettingsSchema";
import { componentNames } from "./bundle/componentNames";
import { APP_PAGES } from "./bundle/pageShell";
import { pageShells } from "./bundle/pageShellPlugin";
import { pageFontLogger, pageFonts } from "./fonts/pageFonts";

const fromWebRoot = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// A build from wrong settings would ship wrong origins, so any fault here stops the build.
function loadBuildSettings(): BuildSettings {
  const path = fromWebRoot("../config/build.json");
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch (error) {
    throw new Error(`could not read the build settings ${path}: ${error instanceof Error ? error.message : String(error)}`, { cause: error });
  }
  const result = parseBuildSettings(text);
  if (!result.ok) throw new Error(`the build settings ${path} are unusable: ${result.error}`);
  return result.settings;
}

const buildSettings = loadBuildSettings();

export default defineConfig({
  root: fromWebRoot("."),
  base: "/",
  customLogger: pageFontLogger(),
  plugins: [react(), pageFonts(), componentNames(fromWebRoot("src")), pageShells(fromWebRoot("."), APP_PAGES)],
  resolve: {
    alias: { "@shell": fromWebRoot("../platform/shell/js/index.ts") },
  },
  define: {
    __BUILD_SETTINGS__: JSON.stringify(buildSettings),
  },
  server: {
    port: buildSettings.devServerPort,
    strictPort: true,
  },
  build: {
    outDir: fromWebRoot("../dist"),
    emptyOutDir: true,
    assetsDir: "assets",
    rollupOptions: {
      input: {
        main: fromWebRoot("index.html"),
        overlay: fromWebRoot("overlay.html"),
        panel: fromWebRoot("panel.html"),
      },
    },
  },
  test: {
    environment: "jsdom",
    // The prototype is frozen first, before any library loads, as the shell does in every page.
    setupFiles: ["./test/freezePrototype.ts", "./test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}", "test/**/*.test.{ts,tsx}", "bundle/**/*.test.ts"],
    // The runner's own process mostly waits on its workers, so every processor gets a worker (the default
    // leaves one out, which halves a two-processor machine).
    maxWorkers: availableParallelism(),
  },
});

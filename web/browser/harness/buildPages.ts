// Builds the pages once per run, with the harness-only probe pages beside them, into a fresh folder.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build, mergeConfig, type UserConfig } from "vite";
import type { ShellPage } from "../../bundle/pageShell";
import { pageShells } from "../../bundle/pageShellPlugin";
import baseConfig from "../../vite.config";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The probe pages that exist only here, by their input name.
const PROBE_PAGES: Readonly<Record<string, ShellPage>> = {
  stream: { script: "/browser/pages/stream.ts", body: '<ol id="log"></ol>' },
  gallery: { script: "/browser/pages/gallery.tsx" },
  mainProbes: { script: "/browser/pages/mainProbes.tsx" },
  longTexts: { script: "/browser/pages/longTexts.tsx" },
};

export async function buildPages(): Promise<{ folder: string; remove(): Promise<void> }> {
  const folder = await mkdtemp(join(tmpdir(), "tolvo-pages-"));
  const base = baseConfig as UserConfig;
  const inputs = (base.build?.rollupOptions?.input ?? {}) as Record<string, string>;
  const probes = Object.entries(PROBE_PAGES).map(([name, page]) => ({ name, file: `browser/pages/${name}.html`, page }));
  await build(
    mergeConfig(base, {
      configFile: false,
      logLevel: "warn",
      plugins: [pageShells(here("../.."), Object.fromEntries(probes.map(({ file, page }) => [file, page])))],
      build: {
        outDir: folder,
        emptyOutDir: true,
        rollupOptions: {
          input: { ...inputs, ...Object.fromEntries(probes.map(({ name, file }) => [name, here(`../../${file}`)])) },
        },
      },
    }),
  );
  return { folder, remove: () => rm(folder, { recursive: true, force: true }) };
}

// Builds the pages once per run, with the harness-only probe pages beside them, into a fresh folder.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build, mergeConfig, type UserConfig } from "vite";
import baseConfig from "../../vite.config";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export async function buildPages(): Promise<{ folder: string; remove(): Promise<void> }> {
  const folder = await mkdtemp(join(tmpdir(), "tolvo-pages-"));
  const base = baseConfig as UserConfig;
  const inputs = (base.build?.rollupOptions?.input ?? {}) as Record<string, string>;
  await build(
    mergeConfig(base, {
      configFile: false,
      logLevel: "warn",
      build: {
        outDir: folder,
        emptyOutDir: true,
        rollupOptions: {
          input: { ...inputs, stream: here("../pages/stream.html"), gallery: here("../pages/gallery.html"), mainProbes: here("../pages/mainProbes.html"), longTexts: here("../pages/longTexts.html") },
        },
      },
    }),
  );
  return { folder, remove: () => rm(folder, { recursive: true, force: true }) };
}

// Serves the page fonts from the application's own "/fonts/" folder: emitted into the build, and served
// by the dev server, straight from their npm packages so no font file is kept twice.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createLogger, type Logger, type Plugin } from "vite";

const require = createRequire(import.meta.url);

// Served name -> file of its package. Manrope and Space Grotesk stand in for the body and heading faces.
export const PAGE_FONTS: Readonly<Record<string, string>> = {
  "Manrope-400.woff2": "@fontsource/manrope/files/manrope-latin-400-normal.woff2",
  "Manrope-500.woff2": "@fontsource/manrope/files/manrope-latin-500-normal.woff2",
  "Manrope-700.woff2": "@fontsource/manrope/files/manrope-latin-700-normal.woff2",
  "SpaceGrotesk-500.woff2": "@fontsource/space-grotesk/files/space-grotesk-latin-500-normal.woff2",
  "Poppins-400.woff2": "@fontsource/poppins/files/poppins-latin-400-normal.woff2",
  "Poppins-500.woff2": "@fontsource/poppins/files/poppins-latin-500-normal.woff2",
  "Poppins-600.woff2": "@fontsource/poppins/files/poppins-latin-600-normal.woff2",
  "Poppins-700.woff2": "@fontsource/poppins/files/poppins-latin-700-normal.woff2",
};

const readFont = (name: string): Buffer => readFileSync(require.resolve(PAGE_FONTS[name] as string));

export function pageFonts(): Plugin {
  return {
    name: "tolvo-page-fonts",
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = req.url?.startsWith("/fonts/") ? decodeURIComponent(req.url.slice("/fonts/".length)) : "";
        if (!Object.hasOwn(PAGE_FONTS, name)) return next();
        res.setHeader("content-type", "font/woff2");
        res.end(readFont(name));
      });
    },
    generateBundle() {
      for (const name of Object.keys(PAGE_FONTS)) {
        this.emitFile({ type: "asset", fileName: `fonts/${name}`, source: readFont(name) });
      }
    },
  };
}

// The style sheets name the fonts by their served path, which exists only once the bundle is written;
// the build's notice that it left those URLs for run time is expected and dropped.
export function pageFontLogger(): Logger {
  const logger = createLogger();
  const warnOnce = logger.warnOnce.bind(logger);
  logger.warnOnce = (message, options) => {
    if (/^\/fonts\/\S+\.woff2 referenced in /.test(message.trim())) return;
    warnOnce(message, options);
  };
  return logger;
}

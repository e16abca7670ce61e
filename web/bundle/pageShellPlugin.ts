// Serves and builds the pages made from the one page template as if they were files of the pages' root.
import { join, relative } from "node:path";
import type { Plugin } from "vite";
import { pageShellHtml, type ShellPage } from "./pageShell";

const withoutQuery = (id: string): string => id.split("?", 1)[0] ?? id;

// `pages` are by their file name under `root`, as "index.html" or "browser/pages/gallery.html".
export function pageShells(root: string, pages: Readonly<Record<string, ShellPage>>): Plugin {
  const pageAt = (path: string): ShellPage | undefined => {
    const name = relative(root, path).split("\\").join("/");
    return Object.hasOwn(pages, name) ? pages[name] : undefined;
  };
  return {
    name: "tolvo-page-shells",
    enforce: "pre",
    config: () => ({
      // Without page files, the development server's dependency scan starts from the entries themselves.
      optimizeDeps: { entries: Object.values(pages).map(({ script }) => script.replace(/^\//, "")) },
    }),
    resolveId(source) {
      const path = withoutQuery(source);
      if (!path.endsWith(".html")) return null;
      const absolute = path.startsWith(root) ? path : join(root, path);
      return pageAt(absolute) ? absolute : null;
    },
    load(id) {
      const page = pageAt(withoutQuery(id));
      return page ? pageShellHtml(page) : null;
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const url = req.url ?? "/";
        const path = new URL(url, "http://localhost").pathname;
        const page = pageAt(join(root, path === "/" ? "index.html" : decodeURIComponent(path)));
        if (!page || req.method !== "GET") return next();
        server
          .transformIndexHtml(url, pageShellHtml(page), req.originalUrl)
          .then((html) => {
            res.setHeader("content-type", "text/html; charset=utf-8");
            res.end(html);
          })
          .catch(next);
      });
    },
  };
}

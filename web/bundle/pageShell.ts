// Every page, the windows' and the page tests' own, is one document that differs only in its module entry (and,
// for a test page, in its body): the build and the development server make each from this one template, so no
// page can drift from the others.
export interface ShellPage {
  /** The page's module entry, from the pages' root. */
  script: string;
  /** What the body holds before the script; the root that React renders into unless given. */
  body?: string;
}

export function pageShellHtml({ script, body = '<div id="root"></div>' }: ShellPage): string {
  return `<!doctype html>
<html lang="en" class="dark">
  <head>
    <meta charset="UTF-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1" />
    <title>Tolvo Dunmo</title>
  </head>
  <body>
    ${body}
    <script type="module" src=${JSON.stringify(script)}></script>
  </body>
</html>
`;
}

// The windows' pages, by their file name in the pages' root.
export const APP_PAGES: Readonly<Record<string, ShellPage>> = {
  "index.html": { script: "/src/main/main.tsx" },
  "overlay.html": { script: "/src/overlay/overlay.tsx" },
  "panel.html": { script: "/src/panel/panel.tsx" },
};

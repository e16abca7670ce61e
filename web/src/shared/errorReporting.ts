// Sends every uncaught error and unhandled rejection of a page to the application's log.
import { logError } from "./frontendLog";

export type PageName = "main" | "overlay" | "panel";

let installed = false;

export function installErrorReporting(source: PageName): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  window.addEventListener("error", (event) => {
    logError(source, event.error ?? event.message, "Uncaught error");
  });
  window.addEventListener("unhandledrejection", (event) => {
    logError(source, event.reason, "Unhandled rejection");
  });
}

// Links of the application's own scheme ("tolvo://...") that opened or reached the application.
import { invoke } from "./core";
import { listen, type UnlistenFn } from "./event";

export const NEW_URL_EVENT = "deep-link://new-url";

// The links the application was started with, or null.
export function getCurrent(): Promise<string[] | null> {
  return invoke("plugin:deep-link|get_current");
}

export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(NEW_URL_EVENT, (event) => handler(event.payload));
}

// The shell's clipboard and opener plugins, as the pages use them.
import { invoke } from "@shell";

export const writeClipboardText = (text: string): Promise<void> => invoke<void>("plugin:clipboard-manager|write_text", { text });

// Only https addresses leave the app; anything else is refused here before the shell refuses it too.
export function openExternal(url: string): Promise<void> {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return Promise.reject(`not an address: ${url}`);
  }
  if (parsed.protocol !== "https:") return Promise.reject(`only https addresses open in the browser: ${url}`);
  return invoke<void>("plugin:opener|open_url", { url: parsed.href });
}

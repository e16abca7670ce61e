// What this computer is, as the keybinds page reads it from the user agent.
import type { KeybindPlatform } from "../../../shared/nativeRecords";

export interface KeyboardPlatform {
  /** The platform a capture shortcut must name (or "any") to work here. */
  platform: KeybindPlatform;
  /** Keycaps drawn with the Apple symbols. */
  apple: boolean;
  /** Side and middle mouse buttons can be recorded. */
  mouse: boolean;
}

export function keyboardPlatform(userAgent: string): KeyboardPlatform {
  const agent = userAgent.toLowerCase();
  return {
    platform: agent.includes("mac") ? "macos" : agent.includes("win") ? "windows" : "any",
    apple: ["mac", "iphone", "ipad"].some((word) => agent.includes(word)),
    mouse: agent.includes("windows"),
  };
}

export const thisComputer = (): KeyboardPlatform => keyboardPlatform(typeof navigator === "undefined" ? "" : navigator.userAgent);

// The names and words the keybinds page shows for shortcuts.
import type { CaptureKeybind, GlobalAction, KeybindPlatform } from "../../../shared/nativeRecords";

export const ACTION_LABELS: Readonly<Record<GlobalAction, string>> = {
  closeOverlay: "Close Overlay",
  copyUsername: "Copy Username",
  copyRawText: "Copy Raw Text",
};

export const PLATFORM_OPTIONS = [
  { value: "any", label: "Every computer" },
  { value: "windows", label: "Windows" },
  { value: "macos", label: "macOS" },
] as const;

const PLATFORM_WORDS: Readonly<Record<KeybindPlatform, string>> = { any: "every computer", windows: "Windows", macos: "macOS" };

export const defaultShortcutName = (keybind: CaptureKeybind, position: number): string =>
  keybind.isPrimary ? "Primary shortcut" : `Shortcut ${position + 1}`;

export const shownShortcutName = (keybind: CaptureKeybind, position: number): string => keybind.name || defaultShortcutName(keybind, position);

// The warning under a shortcut that never fires on this computer, or null.
export function platformWarning(platform: KeybindPlatform, here: KeybindPlatform): string | null {
  if (platform === "any" || platform === here) return null;
  return `Only on ${PLATFORM_WORDS[platform]}, so it's off on this computer.`;
}

// The settings screen's tabs, in the order the navigation lists them, under their group captions.
import { Bell, History, Inbox, Keyboard, Layers, ScanText, ScrollText, SlidersHorizontal, type LucideIcon } from "lucide-react";

export type SettingsTab = "general" | "overlay" | "capture" | "keybinds" | "notifications" | "inbox" | "history" | "logs";

export interface TabItem {
  id: SettingsTab;
  label: string;
  icon: LucideIcon;
}

export interface TabGroup {
  label: string;
  items: readonly TabItem[];
}

export const SETTINGS_GROUPS: readonly TabGroup[] = [
  {
    label: "Settings",
    items: [
      { id: "general", label: "General", icon: SlidersHorizontal },
      { id: "overlay", label: "Overlay", icon: Layers },
      { id: "capture", label: "Capture", icon: ScanText },
      { id: "keybinds", label: "Keybinds", icon: Keyboard },
      { id: "notifications", label: "Alerts", icon: Bell },
    ],
  },
  {
    label: "Activity",
    items: [
      { id: "inbox", label: "Notifications", icon: Inbox },
      { id: "history", label: "History", icon: History },
      { id: "logs", label: "Logs", icon: ScrollText },
    ],
  },
];

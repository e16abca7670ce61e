// The settings screen's frame: its tabs and back button. The notifications inbox is here already; the
// other tabs arrive with the settings screen.
import { ArrowLeft } from "lucide-react";
import type { StatusSnapshot } from "../../shared/nativeRecords";
import { NotificationsPage } from "../toasts/NotificationsPage";
import { ComingView } from "./ComingView";
import type { SettingsHandlers } from "./settingsHandlers";
import { TitleBar } from "./TitleBar";

export const SETTINGS_TABS = [
  ["general", "General"],
  ["overlay", "Overlay"],
  ["capture", "Capture"],
  ["keybinds", "Keybinds"],
  ["notifications", "Alerts"],
  ["inbox", "Notifications"],
  ["history", "History"],
  ["logs", "Logs"],
] as const;

export type SettingsTab = (typeof SETTINGS_TABS)[number][0];

interface SettingsPlaceProps {
  tab: SettingsTab;
  onTab: (tab: SettingsTab) => void;
  onBack: () => void;
  backLabel: string;
  snapshot: StatusSnapshot;
  conflict: boolean;
  handlers: SettingsHandlers;
}

export function SettingsPlace({ tab, onTab, onBack, backLabel }: SettingsPlaceProps) {
  const title = SETTINGS_TABS.find(([id]) => id === tab)?.[1] ?? "Settings";
  return (
    <div className="tolvo-screen">
      <TitleBar className="tolvo-titlebar-ruled" />
      <div className="tolvo-settings-place">
        <nav className="tolvo-settings-tabs" aria-label="Settings">
          <button type="button" className="tolvo-settings-back" onClick={onBack}>
            <ArrowLeft size={14} aria-hidden />
            {backLabel}
          </button>
          {SETTINGS_TABS.map(([id, label]) => (
            <button key={id} type="button" className="tolvo-settings-tab" aria-current={id === tab ? "page" : undefined} onClick={() => onTab(id)}>
              {label}
            </button>
          ))}
        </nav>
        <div className="tolvo-settings-content tolvo-scroll">{tab === "inbox" ? <NotificationsPage /> : <ComingView title={title} />}</div>
      </div>
    </div>
  );
}

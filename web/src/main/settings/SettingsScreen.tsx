// The settings screen as the router shows it: the frame and the open tab's page, and only that one.
import { Fragment } from "react";
import type { StatusSnapshot } from "../../shared/nativeRecords";
import { playDing, playModCallChime } from "../alerts/alertSounds";
import type { SettingsHandlers } from "./formProps";
import { NotificationsPage } from "../toasts/NotificationsPage";
import type { AlertPreview } from "./AlertsForm";
import { HistoryPage } from "./history/HistoryPage";
import { KeybindsPage } from "./keybinds/KeybindsPage";
import { LogsPage } from "./logs/LogsPage";
import { SettingsLayout } from "./SettingsLayout";
import { SettingsSections } from "./SettingsSections";
import type { SettingsTab } from "./settingsTabs";

interface SettingsScreenProps {
  tab: SettingsTab;
  onTab: (tab: SettingsTab) => void;
  onBack: () => void;
  backLabel: string;
  snapshot: StatusSnapshot;
  conflict: boolean;
  handlers: SettingsHandlers;
}

const ALERT_PREVIEW: AlertPreview = { ding: playDing, chime: playModCallChime };

export function SettingsScreen({ tab, onTab, onBack, backLabel, snapshot, conflict, handlers }: SettingsScreenProps) {
  const behaviour = snapshot.settings.behaviour;
  const page = () => {
    switch (tab) {
      case "keybinds":
        return (
          <KeybindsPage
            keybinds={snapshot.keybinds}
            conflict={conflict}
            onSaveCapture={handlers.onSaveCapture}
            onDeleteCapture={handlers.onDeleteCapture}
            onLabelCapture={handlers.onLabelCapture}
            onPromoteCapture={handlers.onPromoteCapture}
            onSaveGlobal={handlers.onSaveGlobal}
          />
        );
      case "inbox":
        return <NotificationsPage />;
      case "history":
        return <HistoryPage keepHistory={behaviour.keepHistory} />;
      case "logs":
        return <LogsPage debugLog={behaviour.debugLog} />;
      default:
        return <SettingsSections section={tab} snapshot={snapshot} onPatch={handlers.onPatch} preview={ALERT_PREVIEW} />;
    }
  };
  return (
    <SettingsLayout tab={tab} onTab={onTab} onBack={onBack} backLabel={backLabel}>
      <Fragment key={tab}>{page()}</Fragment>
    </SettingsLayout>
  );
}

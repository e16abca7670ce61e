// The four settings forms; each change goes out as the whole settings record through onPatch.
import { CustomAlertsEditor } from "../alerts/CustomAlertsEditor";
import type { Settings, StatusSnapshot } from "../../shared/nativeRecords";
import { AlertsForm, type AlertPreview } from "./AlertsForm";
import { CaptureForm } from "./CaptureForm";
import { GeneralForm } from "./GeneralForm";
import { OverlayForm } from "./OverlayForm";
import { patchedSettings, type SettingsPatch } from "./settingsPatch";

export type SettingsSection = "general" | "overlay" | "capture" | "notifications";

interface SettingsSectionsProps {
  section: SettingsSection;
  snapshot: StatusSnapshot;
  onPatch: (settings: Settings) => void;
  preview: AlertPreview;
}

export function SettingsSections({ section, snapshot, onPatch, preview }: SettingsSectionsProps) {
  // Built from the settings shown now, so it carries earlier changes whose replies are still out.
  const patch = (change: SettingsPatch) => onPatch(patchedSettings(snapshot.settings, change));
  switch (section) {
    case "general":
      return <GeneralForm snapshot={snapshot} patch={patch} />;
    case "overlay":
      return <OverlayForm snapshot={snapshot} patch={patch} />;
    case "capture":
      return <CaptureForm snapshot={snapshot} patch={patch} />;
    case "notifications":
      return (
        <AlertsForm
          snapshot={snapshot}
          patch={patch}
          preview={preview}
          customAlerts={<CustomAlertsEditor alerts={snapshot.settings.behaviour.alerts} onChange={(alerts) => patch({ alerts })} />}
        />
      );
  }
}

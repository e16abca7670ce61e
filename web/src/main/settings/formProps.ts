// What every settings form is given: the snapshot it shows and the way to change it.
import type { GlobalAction, KeybindPlatform, Settings, StatusSnapshot } from "../../shared/nativeRecords";
import type { SettingsPatch } from "./settingsPatch";

export interface FormProps {
  snapshot: StatusSnapshot;
  patch: (patch: SettingsPatch) => void;
}

// The changes the settings screens ask of the page that holds the snapshot.
export interface SettingsHandlers {
  onPatch(settings: Settings): void;
  onSaveCapture(id: string | null, combo: string): void;
  onDeleteCapture(id: string): void;
  onLabelCapture(id: string, name: string, platform: KeybindPlatform): void;
  onPromoteCapture(id: string): void;
  onSaveGlobal(action: GlobalAction, combo: string): void;
}

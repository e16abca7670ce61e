import type { StatusSnapshot } from "../../shared/nativeRecords";
import type { SettingsPatch } from "./settingsPatch";

export interface FormProps {
  snapshot: StatusSnapshot;
  patch: (patch: SettingsPatch) => void;
}

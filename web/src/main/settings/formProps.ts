// What every settings form is given: the snapshot it shows and the way to change it.
import type { StatusSnapshot } from "../../shared/nativeRecords";
import type { SettingsPatch } from "./settingsPatch";

export interface FormProps {
  snapshot: StatusSnapshot;
  patch: (patch: SettingsPatch) => void;
}

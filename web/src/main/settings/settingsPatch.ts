// A form's change as the whole settings record the back end takes.
import type { BehaviourSettings, Settings } from "../../shared/nativeRecords";

export type SettingsPatch = Partial<BehaviourSettings>;

// The capture part goes back unchanged: it has no control, and the back end resets it anyway.
export function patchedSettings(settings: Settings, patch: SettingsPatch): Settings {
  return { capture: settings.capture, behaviour: { ...settings.behaviour, ...patch } };
}

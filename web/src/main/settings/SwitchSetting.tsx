// A settings row that is one on/off behaviour setting. The setting is named once, so the switch shows and
// writes the same one.
import { SettingsRow, Switch } from "../../shared/controls";
import type { BehaviourSettings } from "../../shared/nativeRecords";
import type { FormProps } from "./formProps";

export type OnOffSetting = { [K in keyof BehaviourSettings]: BehaviourSettings[K] extends boolean ? K : never }[keyof BehaviourSettings];

interface SwitchSettingProps extends FormProps {
  setting: OnOffSetting;
  title: string;
  /** The switch's accessible name; the row's title when they are the same. */
  label?: string;
  description?: string;
  /** What a flip does besides writing the setting. */
  onFlip?: (on: boolean) => void;
}

export function SwitchSetting({ snapshot, patch, setting, title, label = title, description, onFlip }: SwitchSettingProps) {
  return (
    <SettingsRow title={title} description={description}>
      <Switch
        label={label}
        checked={snapshot.settings.behaviour[setting]}
        onChange={(on) => {
          patch({ [setting]: on });
          onFlip?.(on);
        }}
      />
    </SettingsRow>
  );
}

// Settings > Alerts: which events make a sound, the custom alerts, how loud, and desktop notifications.
import type { KeyboardEvent, ReactNode } from "react";
import { PageFrame, SettingsGroup, SettingsRow } from "../../shared/controls";
import type { FormProps } from "./formProps";
import { SwitchSetting } from "./SwitchSetting";

export interface AlertPreview {
  ding(volume: number): void;
  chime(volume: number): void;
}

interface AlertsFormProps extends FormProps {
  preview: AlertPreview;
  /** The custom alerts card, shown between the two groups. */
  customAlerts?: ReactNode;
}

// Keys that move a range input; only their release previews the new volume.
const SLIDER_KEYS = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);

export function AlertsForm({ preview, customAlerts, ...form }: AlertsFormProps) {
  const { patch } = form;
  const volume = form.snapshot.settings.behaviour.dingVolume;
  // A sound plays only when a switch turns on, at the volume stored at that moment.
  const previewOn = (sound: "ding" | "chime") => (on: boolean) => {
    if (on) preview[sound](volume);
  };
  const previewSlider = (target: HTMLInputElement) => preview.ding(Number(target.value));
  return (
    <PageFrame title="Alerts">
      <SettingsGroup title="Alert me when">
        <SwitchSetting {...form} setting="alertSounds" title="Someone calls a moderator" label="Alert for mod calls" onFlip={previewOn("chime")} />
        <SwitchSetting
          {...form}
          setting="dingPunishments"
          title="A punishment is logged"
          label="Alert for new punishments"
          onFlip={previewOn("ding")}
        />
        <SwitchSetting {...form} setting="dingShifts" title="Someone goes on shift" label="Alert when someone goes on shift" onFlip={previewOn("ding")} />
      </SettingsGroup>
      {customAlerts}
      <SettingsGroup title="How you're alerted">
        <SettingsRow title="Volume" description={`${volume}%`}>
          <input
            type="range"
            className="tolvo-volume"
            min={0}
            max={100}
            step={5}
            value={volume}
            aria-label="Alert volume"
            onChange={(event) => patch({ dingVolume: Number(event.target.value) })}
            onPointerUp={(event) => previewSlider(event.currentTarget)}
            onKeyUp={(event: KeyboardEvent<HTMLInputElement>) => {
              if (SLIDER_KEYS.has(event.key)) previewSlider(event.currentTarget);
            }}
          />
        </SettingsRow>
        <SwitchSetting {...form} setting="desktopNotifications" title="Desktop notifications" />
      </SettingsGroup>
    </PageFrame>
  );
}

// Settings > Alerts: which events make a sound, the custom alerts, how loud, and desktop notifications.
import type { KeyboardEvent, ReactNode } from "react";
import { PageFrame, SettingsGroup, SettingsRow, Switch } from "../../shared/controls";
import type { FormProps } from "./formProps";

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

export function AlertsForm({ snapshot, patch, preview, customAlerts }: AlertsFormProps) {
  const behaviour = snapshot.settings.behaviour;
  const volume = behaviour.dingVolume;
  // A sound plays only when a switch turns on, at the volume stored at that moment.
  const soundSwitch = (key: "alertSounds" | "dingPunishments" | "dingShifts", sound: "ding" | "chime") => (on: boolean) => {
    patch({ [key]: on });
    if (on) preview[sound](volume);
  };
  const previewSlider = (target: HTMLInputElement) => preview.ding(Number(target.value));
  return (
    <PageFrame title="Alerts">
      <SettingsGroup title="Alert me when">
        <SettingsRow title="Someone calls a moderator">
          <Switch label="Alert for mod calls" checked={behaviour.alertSounds} onChange={soundSwitch("alertSounds", "chime")} />
        </SettingsRow>
        <SettingsRow title="A punishment is logged">
          <Switch label="Alert for new punishments" checked={behaviour.dingPunishments} onChange={soundSwitch("dingPunishments", "ding")} />
        </SettingsRow>
        <SettingsRow title="Someone goes on shift">
          <Switch label="Alert when someone goes on shift" checked={behaviour.dingShifts} onChange={soundSwitch("dingShifts", "ding")} />
        </SettingsRow>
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
        <SettingsRow title="Desktop notifications">
          <Switch label="Desktop notifications" checked={behaviour.desktopNotifications} onChange={(on) => patch({ desktopNotifications: on })} />
        </SettingsRow>
      </SettingsGroup>
    </PageFrame>
  );
}

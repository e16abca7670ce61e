// Settings > Capture: whether the capture keys read names at all, and what happens with a name read.
import { PageFrame, SettingsGroup, SettingsRow, Switch } from "../../shared/controls";
import type { FormProps } from "./formProps";

export function CaptureForm({ snapshot, patch }: FormProps) {
  const behaviour = snapshot.settings.behaviour;
  return (
    <PageFrame title="Capture">
      <SettingsGroup title="Tolvo Dunmo">
        <SettingsRow
          title="Read usernames with your capture key"
          description="Turn this off to use Dunmo as a mod panel only. Your capture keys and the overlay stop working until you turn it back on."
        >
          <Switch label="Read usernames with your capture key" checked={behaviour.captureEnabled} onChange={(on) => patch({ captureEnabled: on })} />
        </SettingsRow>
      </SettingsGroup>
      {behaviour.captureEnabled && (
        <SettingsGroup title="Recognition">
          <SettingsRow title="Verify with Roblox">
            <Switch label="Verify with Roblox" checked={behaviour.verifyWithRoblox} onChange={(on) => patch({ verifyWithRoblox: on })} />
          </SettingsRow>
          <SettingsRow title="Copy on capture">
            <Switch label="Copy on capture" checked={behaviour.copyOnDetect} onChange={(on) => patch({ copyOnDetect: on })} />
          </SettingsRow>
          <SettingsRow title="Keep history">
            <Switch label="Keep history" checked={behaviour.keepHistory} onChange={(on) => patch({ keepHistory: on })} />
          </SettingsRow>
        </SettingsGroup>
      )}
    </PageFrame>
  );
}

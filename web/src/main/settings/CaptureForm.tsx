// Settings > Capture: whether the capture keys read names at all, and what happens with a name read.
import { PageFrame, SettingsGroup } from "../../shared/controls";
import type { FormProps } from "./formProps";
import { SwitchSetting } from "./SwitchSetting";

export function CaptureForm(form: FormProps) {
  const behaviour = form.snapshot.settings.behaviour;
  return (
    <PageFrame title="Capture">
      <SettingsGroup title="Tolvo Dunmo">
        <SwitchSetting
          {...form}
          setting="captureEnabled"
          title="Read usernames with your capture key"
          description="Turn this off to use Dunmo as a mod panel only. Your capture keys and the overlay stop working until you turn it back on."
        />
      </SettingsGroup>
      {behaviour.captureEnabled && (
        <SettingsGroup title="Recognition">
          <SwitchSetting {...form} setting="verifyWithRoblox" title="Verify with Roblox" />
          <SwitchSetting {...form} setting="copyOnDetect" title="Copy on capture" />
          <SwitchSetting {...form} setting="keepHistory" title="Keep history" />
        </SettingsGroup>
      )}
    </PageFrame>
  );
}

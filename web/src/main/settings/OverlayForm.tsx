// Settings > Overlay: where the result card sits and when it goes away.
import { PageFrame, Select, SettingsGroup, SettingsRow } from "../../shared/controls";
import type { FormProps } from "./formProps";
import { SwitchSetting } from "./SwitchSetting";
import { dismissOptions } from "./dismissOptions";
import { OverlayPositionPicker } from "./OverlayPositionPicker";
import { pickerDisplay } from "./pickerGeometry";

export function OverlayForm(form: FormProps) {
  const { snapshot, patch } = form;
  const behaviour = snapshot.settings.behaviour;
  return (
    <PageFrame title="Overlay">
      <h2 className="tolvo-settings-heading">Position</h2>
      <OverlayPositionPicker
        value={behaviour.overlayPosition}
        screen={pickerDisplay(snapshot.displays)}
        onChange={(position) => patch({ overlayPosition: position })}
      />
      <SettingsGroup title="Behaviour">
        <SwitchSetting {...form} setting="onlyOverRoblox" title="Only over Roblox" />
        <SettingsRow title="Hide result after">
          <Select
            label="Hide result after"
            options={dismissOptions(behaviour.dismissAfterMs)}
            value={String(behaviour.dismissAfterMs)}
            onChange={(value) => patch({ dismissAfterMs: Number(value) })}
          />
        </SettingsRow>
      </SettingsGroup>
    </PageFrame>
  );
}

// Settings > Overlay: where the result card sits and when it goes away.
import { PageFrame, Select, SettingsGroup, SettingsRow, Switch } from "../../shared/controls";
import type { FormProps } from "./formProps";
import { dismissOptions } from "./dismissOptions";
import { OverlayPositionPicker } from "./OverlayPositionPicker";
import { pickerDisplay } from "./pickerGeometry";

export function OverlayForm({ snapshot, patch }: FormProps) {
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
        <SettingsRow title="Only over Roblox">
          <Switch label="Only over Roblox" checked={behaviour.onlyOverRoblox} onChange={(on) => patch({ onlyOverRoblox: on })} />
        </SettingsRow>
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

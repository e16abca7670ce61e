// Settings > General: shifts, Discord, the window's close button, and what the program reports about itself.
import { Button, PageFrame, Select, SettingsGroup, SettingsRow } from "../../shared/controls";
import { NativeCommands } from "../../shared/nativeCommands";
import { presenceStatusText } from "../presence/presenceText";
import type { FormProps } from "./formProps";
import { SwitchSetting } from "./SwitchSetting";

const AUTO_SHIFT_OPTIONS = [
  { value: "off", label: "Do nothing" },
  { value: "ask", label: "Ask me" },
  { value: "automatic", label: "Handle it" },
] as const;

export function GeneralForm(form: FormProps) {
  const { snapshot, patch } = form;
  const behaviour = snapshot.settings.behaviour;
  return (
    <PageFrame title="General">
      <SettingsGroup title="Shifts">
        <SettingsRow title="When Roblox opens or closes">
          <Select
            label="When Roblox opens or closes"
            options={AUTO_SHIFT_OPTIONS}
            value={behaviour.autoShift}
            onChange={(value) => patch({ autoShift: value })}
          />
        </SettingsRow>
      </SettingsGroup>
      <SettingsGroup title="Discord">
        <SwitchSetting {...form} setting="richPresence" title="Show my activity" label="Show my activity on Discord" />
        {behaviour.richPresence && (
          <>
            <SettingsRow title="Discord connection" description={presenceStatusText(snapshot.presence.status, snapshot.presence.detail) ?? undefined}>
              <Button variant="quiet" size="sm" onClick={() => NativeCommands.refreshPresence().catch(() => undefined)}>
                Refresh
              </Button>
            </SettingsRow>
            <SwitchSetting {...form} setting="hideServer" title="Hide my server" />
          </>
        )}
      </SettingsGroup>
      <SettingsGroup title="Window">
        <SwitchSetting {...form} setting="closeToTray" title="Minimize to tray" />
      </SettingsGroup>
      <SettingsGroup title="About">
        <SettingsRow title="Recognition Models">
          <span className="tolvo-settings-value">{snapshot.recognizerReady ? "Loaded" : "Loading"}</span>
        </SettingsRow>
        <SwitchSetting {...form} setting="debugLog" title="Debug log" />
        <SettingsRow title="Version">
          <span className="tolvo-settings-value">{snapshot.version}</span>
        </SettingsRow>
      </SettingsGroup>
    </PageFrame>
  );
}

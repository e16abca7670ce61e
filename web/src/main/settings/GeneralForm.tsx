// Settings > General: shifts, Discord, the window's close button, and what the program reports about itself.
import { Button, PageFrame, Select, SettingsGroup, SettingsRow, Switch } from "../../shared/controls";
import { NativeCommands } from "../../shared/nativeCommands";
import type { AutoShiftMode } from "../../shared/nativeRecords";
import { presenceStatusText } from "../presence/presenceText";
import type { FormProps } from "./formProps";

const AUTO_SHIFT_OPTIONS = [
  { value: "off", label: "Do nothing" },
  { value: "ask", label: "Ask me" },
  { value: "automatic", label: "Handle it" },
] as const;

export function GeneralForm({ snapshot, patch }: FormProps) {
  const behaviour = snapshot.settings.behaviour;
  return (
    <PageFrame title="General">
      <SettingsGroup title="Shifts">
        <SettingsRow title="When Roblox opens or closes">
          <Select
            label="When Roblox opens or closes"
            options={AUTO_SHIFT_OPTIONS}
            value={behaviour.autoShift}
            onChange={(value) => patch({ autoShift: value as AutoShiftMode })}
          />
        </SettingsRow>
      </SettingsGroup>
      <SettingsGroup title="Discord">
        <SettingsRow title="Show my activity">
          <Switch label="Show my activity on Discord" checked={behaviour.richPresence} onChange={(on) => patch({ richPresence: on })} />
        </SettingsRow>
        {behaviour.richPresence && (
          <>
            <SettingsRow title="Discord connection" description={presenceStatusText(snapshot.presence.status, snapshot.presence.detail) ?? undefined}>
              <Button variant="quiet" size="sm" onClick={() => NativeCommands.refreshPresence().catch(() => undefined)}>
                Refresh
              </Button>
            </SettingsRow>
            <SettingsRow title="Hide my server">
              <Switch label="Hide my server" checked={behaviour.hideServer} onChange={(on) => patch({ hideServer: on })} />
            </SettingsRow>
          </>
        )}
      </SettingsGroup>
      <SettingsGroup title="Window">
        <SettingsRow title="Minimize to tray">
          <Switch label="Minimize to tray" checked={behaviour.closeToTray} onChange={(on) => patch({ closeToTray: on })} />
        </SettingsRow>
      </SettingsGroup>
      <SettingsGroup title="About">
        <SettingsRow title="Recognition Models">
          <span className="tolvo-settings-value">{snapshot.recognizerReady ? "Loaded" : "Loading"}</span>
        </SettingsRow>
        <SettingsRow title="Debug log">
          <Switch label="Debug log" checked={behaviour.debugLog} onChange={(on) => patch({ debugLog: on })} />
        </SettingsRow>
        <SettingsRow title="Version">
          <span className="tolvo-settings-value">{snapshot.version}</span>
        </SettingsRow>
      </SettingsGroup>
    </PageFrame>
  );
}

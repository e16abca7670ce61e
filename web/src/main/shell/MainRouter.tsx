// Decides which screen fills the main window, polls the status snapshot and runs the page-wide hooks.
import { useCallback, useState } from "react";
import { useAccount } from "../account/AccountProvider";
import { SignInPage } from "../account/SignInPage";
import { alertSettings } from "../alerts/alertSettings";
import { useActivityAlerts } from "../alerts/useActivityAlerts";
import { useAlertSounds, usePreparedAlertSounds } from "../alerts/useAlertSounds";
import { useDesktopAlerts } from "../alerts/useDesktopAlerts";
import { useSessionAlerts } from "../alerts/useSessionAlerts";
import { useStreamAlerts } from "../alerts/useStreamAlerts";
import { useAutoShift } from "../modpanel/shifts/useAutoShift";
import { usePresenceSync } from "../presence/usePresenceSync";
import { useToast } from "../toasts/ToastProvider";
import { ModPanelPlace } from "./ModPanelPlace";
import { LoadingScreen } from "./LoadingScreen";
import { ServerListPage } from "./ServerListPage";
import { SettingsScreen } from "../settings/SettingsScreen";
import type { SettingsTab } from "../settings/settingsTabs";
import { useSettingsHandlers } from "./settingsHandlers";
import { useRosterWatch } from "./useRosterWatch";
import { useSnapshot } from "./useSnapshot";
import { requestedPlayer } from "../../shared/pageEvents";
import { ShellEvents } from "../../shared/shellEvents";
import { useShellEvent } from "../../shared/useShellEvent";


export interface FocusPlayer {
  username: string;
  id: number | null;
}

export function MainRouter() {
  const account = useAccount();
  const toast = useToast();
  const { snapshot, setSnapshot, refreshSnapshot, writes } = useSnapshot();
  const [conflict, setConflict] = useState(false);
  const [tab, setTab] = useState<SettingsTab | null>(null);
  const [focus, setFocus] = useState<FocusPlayer | null>(null);
  const handlers = useSettingsHandlers({ setSnapshot, setConflict, refreshSnapshot, toast, writes });

  // The page-wide hooks run on every screen, in this order.
  const behaviour = alertSettings(snapshot);
  useStreamAlerts(behaviour.alerts);
  useRosterWatch();
  useSessionAlerts();
  useAlertSounds(behaviour.alertSounds, behaviour.dingVolume);
  // Every alert that sounds is a selected server's, and every sound plays at the ding volume.
  usePreparedAlertSounds(snapshot !== null && behaviour.dingVolume > 0 && account.server !== null);
  useActivityAlerts({ punishments: behaviour.dingPunishments, shifts: behaviour.dingShifts, volume: behaviour.dingVolume, alerts: behaviour.alerts });
  usePresenceSync(behaviour.richPresence, behaviour.hideServer);
  useDesktopAlerts(behaviour.desktopNotifications);
  useAutoShift(snapshot?.robloxRunning ?? null, snapshot?.settings.behaviour.autoShift ?? "off");

  useShellEvent(ShellEvents.openPlayer, (request) => {
    setFocus(requestedPlayer(request));
    setTab(null);
  });

  const onSettings = useCallback(() => setTab("general"), []);
  const onFocused = useCallback(() => setFocus(null), []);

  if (account.status !== "signedIn") return <SignInPage />;
  if (snapshot === null) return <LoadingScreen />;
  if (tab !== null) {
    return (
      <SettingsScreen
        tab={tab}
        onTab={setTab}
        onBack={() => setTab(null)}
        backLabel={account.server ? "Mod Panel" : "Your Servers"}
        snapshot={snapshot}
        conflict={conflict}
        handlers={handlers}
      />
    );
  }
  if (account.server !== null) {
    return <ModPanelPlace key={account.server.id} server={account.server} focus={focus} onFocused={onFocused} onSettings={onSettings} />;
  }
  return <ServerListPage onSettings={onSettings} />;
}

// The dashboard of one server: the title bar with the switcher and account menu over the mod panel's place.
import type { ServerInfo } from "../../api/records";
import { AccountMenu } from "../account/AccountMenu";
import { ModPanel } from "../modpanel/ModPanel";
import type { FocusPlayer } from "./MainRouter";
import { ServerSwitcher } from "./ServerSwitcher";
import { TitleBar } from "../titlebar/TitleBar";

export interface ModPanelPlaceProps {
  server: ServerInfo;
  focus: FocusPlayer | null;
  onFocused: () => void;
  onSettings: () => void;
}

export function ModPanelPlace({ server, focus, onFocused, onSettings }: ModPanelPlaceProps) {
  return (
    <div className="tolvo-screen">
      <TitleBar className="tolvo-titlebar-ruled">
        <ServerSwitcher server={server} />
        <span className="tolvo-titlebar-fill" />
        <AccountMenu onSettings={onSettings} />
      </TitleBar>
      <ModPanel server={server} focus={focus} onFocused={onFocused} />
    </div>
  );
}

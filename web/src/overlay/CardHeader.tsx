import { ExternalLink, Plus, ScrollText, X } from "lucide-react";
import type { ReactNode } from "react";
import { Avatar } from "../shared/controls/Avatar";
import { serverIconImage } from "../api/display";
import type { ServerInfo } from "../api/records";
import { DiscordLogo } from "./DiscordLogo";
import { KeyHint } from "./KeyHint";

interface HeaderActionProps {
  label: string;
  icon: ReactNode;
  hint: string;
  pressed: boolean;
  onPress: () => void;
}

function HeaderAction({ label, icon, hint, pressed, onPress }: HeaderActionProps) {
  return (
    <button type="button" className="ov-header-action" aria-label={label} title={label} aria-pressed={pressed} onClick={onPress}>
      {icon}
      <KeyHint>{hint}</KeyHint>
    </button>
  );
}

export interface ResultActions {
  createOpen: boolean;
  logsOpen: boolean;
  /** Absent without a Roblox id. */
  discordPressed: boolean | null;
  onToggleCreate: () => void;
  onToggleLogs: () => void;
  onCheckDiscord: () => void;
  onOpenInMain: () => void;
}

export interface CardHeaderProps {
  server: ServerInfo | null;
  showServerName: boolean;
  actions: ResultActions | null;
  onClose: () => void;
}

export function CardHeader({ server, showServerName, actions, onClose }: CardHeaderProps) {
  return (
    <header className="ov-header">
      <div className="ov-header-server">
        {server && <Avatar src={serverIconImage(server, 64)} name={server.name} sizeClass="ov-server-icon" />}
        {server && showServerName && <span className="ov-server-name">{server.name}</span>}
      </div>
      <div className="ov-header-actions" data-no-drag>
        {actions && (
          <>
            <HeaderAction label="Create Log" icon={<Plus size={14} />} hint="P" pressed={actions.createOpen} onPress={actions.onToggleCreate} />
            <HeaderAction label="Logs" icon={<ScrollText size={14} />} hint="L" pressed={actions.logsOpen} onPress={actions.onToggleLogs} />
            {actions.discordPressed !== null && (
              <HeaderAction
                label="Check Discord"
                icon={<DiscordLogo />}
                hint="D"
                pressed={actions.discordPressed}
                onPress={actions.onCheckDiscord}
              />
            )}
            <button type="button" className="ov-icon-button" aria-label="Open in Tolvo Dunmo" title="Open in Tolvo Dunmo" onClick={actions.onOpenInMain}>
              <ExternalLink size={14} />
            </button>
          </>
        )}
        <button type="button" className="ov-header-action" aria-label="Close" title="Close" onClick={onClose}>
          <X size={14} />
          <KeyHint>Esc</KeyHint>
        </button>
      </div>
    </header>
  );
}

// The account button of the title bar with settings, the way back to the server list and sign-out.
import { Avatar } from "../../shared/controls/Avatar";
import { userAvatarImage } from "../../api/display";
import { useAccount } from "./AccountProvider";
import { MenuItem, MenuPanel, useMenuState } from "../titlebar/menu";

export function AccountMenu({ onSettings }: { onSettings?: () => void }) {
  const { user, server, selectServer, signOut } = useAccount();
  const { open, toggle, close, root } = useMenuState();
  if (user === null) return null;
  const name = user.displayName || user.username;
  const choose = (then: () => void) => () => {
    close();
    then();
  };
  return (
    <div className="tolvo-title-menu-root" ref={root} data-no-drag>
      <button type="button" className="tolvo-account-button" aria-label="Account" aria-expanded={open} aria-haspopup="menu" onClick={toggle}>
        <Avatar src={userAvatarImage(user)} name={name} round />
      </button>
      <MenuPanel open={open} align="right">
        <div className="tolvo-account-head">
          <Avatar src={userAvatarImage(user)} name={name} round sizeClass="tolvo-avatar-36" />
          <div className="tolvo-account-names">
            <div className="tolvo-account-display">{name}</div>
            <div className="tolvo-account-handle">@{user.username}</div>
          </div>
        </div>
        <div className="tolvo-title-menu-rule" />
        {onSettings && <MenuItem onSelect={choose(onSettings)}>Settings</MenuItem>}
        {server !== null && <MenuItem onSelect={choose(() => selectServer(null))}>Your Servers</MenuItem>}
        <MenuItem tone="bad" onSelect={choose(signOut)}>
          Sign Out
        </MenuItem>
      </MenuPanel>
    </div>
  );
}

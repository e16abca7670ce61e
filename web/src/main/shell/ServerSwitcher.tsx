// The server button of the dashboard's title bar: a menu of the servers, or with many of them the way
// straight back to the full list.
import { Check, ChevronDown, LayoutGrid } from "lucide-react";
import type { ServerInfo } from "../../api/records";
import { useAccount } from "../account/AccountProvider";
import { MenuItem, MenuPanel, useMenuState } from "../titlebar/menu";
import { ServerIcon } from "./ServerIcon";
import { SWITCHER_MENU_MAX, groupServers, serverLabel } from "../account/servers";

export function ServerSwitcher({ server }: { server: ServerInfo }) {
  const { servers, selectServer } = useAccount();
  const { open, toggle, close, root } = useMenuState();
  const list = servers ?? [];
  const direct = list.length > SWITCHER_MENU_MAX;
  const choose = (id: string | null) => {
    close();
    selectServer(id);
  };
  const entry = (item: ServerInfo, department: boolean) => (
    <MenuItem key={item.id} active={item.id === server.id} onSelect={() => choose(item.id)} className={department ? "tolvo-switcher-department" : undefined}>
      <ServerIcon server={item} size={department ? 20 : 24} imageSize={64} className="tolvo-switcher-entry-icon" />
      <span className="tolvo-switcher-entry-label">{serverLabel(item)}</span>
      {item.id === server.id && <Check size={14} aria-hidden />}
    </MenuItem>
  );
  return (
    <div className="tolvo-title-menu-root tolvo-switcher" ref={root} data-no-drag>
      <button
        type="button"
        className="tolvo-switcher-button"
        title={direct ? "All Servers" : undefined}
        aria-expanded={direct ? undefined : open}
        aria-haspopup={direct ? undefined : "menu"}
        onClick={direct ? () => selectServer(null) : toggle}
      >
        <ServerIcon server={server} size={24} imageSize={64} className="tolvo-switcher-icon" />
        <span className="tolvo-switcher-label" data-test="server-switcher-label">{serverLabel(server)}</span>
        {direct ? <LayoutGrid size={13} aria-hidden /> : <ChevronDown size={14} aria-hidden />}
      </button>
      {!direct && (
        <MenuPanel open={open} align="left">
          {groupServers(list).map((group) => [entry(group.main, false), ...group.departments.map((department) => entry(department, true))])}
          <div className="tolvo-title-menu-rule" />
          <MenuItem onSelect={() => choose(null)}>
            <LayoutGrid size={14} aria-hidden />
            <span className="tolvo-switcher-entry-label">All Servers</span>
          </MenuItem>
        </MenuPanel>
      )}
    </div>
  );
}

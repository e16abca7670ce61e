// The screen of a signed-in user with no server selected: every server and department they may moderate.
import { ChevronRight, RefreshCw } from "lucide-react";
import { useState } from "react";
import type { ServerInfo } from "../../api/records";
import { Button } from "../../shared/controls";
import { useAccount } from "../account/AccountProvider";
import { AccountMenu } from "../account/AccountMenu";
import { ServerIcon } from "./ServerIcon";
import { countLabel, groupServers, serverLabel, type ServerGroup } from "../account/servers";
import { TitleBar } from "../titlebar/TitleBar";

function ServerRow({ server, line, department = false }: { server: ServerInfo; line?: string; department?: boolean }) {
  const { selectServer } = useAccount();
  return (
    <button type="button" className="tolvo-server-row" data-test="server-row" data-department={department || undefined} onClick={() => selectServer(server.id)}>
      <ServerIcon server={server} size={department ? 28 : 40} imageSize={department ? 64 : 128} className="tolvo-server-row-icon" />
      <span className="tolvo-server-row-text">
        <span className="tolvo-server-row-label" data-test="server-name">{serverLabel(server)}</span>
        {line && <span className="tolvo-server-row-line">{line}</span>}
      </span>
      <ChevronRight className="tolvo-server-row-chevron" size={16} aria-hidden />
    </button>
  );
}

function ServerSections({ groups }: { groups: ServerGroup[] }) {
  const single = groups.filter((group) => group.departments.length === 0);
  const networks = groups.filter((group) => group.departments.length > 0);
  return (
    <>
      {single.length > 0 && (
        <section className="tolvo-server-section" aria-label={networks.length > 0 ? "Servers" : countLabel(single.length, "server", "servers")}>
          <h2>{networks.length > 0 ? "Servers" : countLabel(single.length, "server", "servers")}</h2>
          <div className="tolvo-server-card">
            {single.map((group) => (
              <ServerRow key={group.main.id} server={group.main} />
            ))}
          </div>
        </section>
      )}
      {networks.length > 0 && (
        <section className="tolvo-server-section" aria-label="With departments">
          <h2>With departments</h2>
          {networks.map((group) => (
            <div key={group.main.id} className="tolvo-server-card">
              <ServerRow server={group.main} line={`Main server · ${countLabel(group.departments.length, "department", "departments")}`} />
              {group.departments.map((department) => (
                <ServerRow key={department.id} server={department} department />
              ))}
            </div>
          ))}
        </section>
      )}
    </>
  );
}

export function ServerListPage({ onSettings }: { onSettings?: () => void }) {
  const { servers, error, refreshServers } = useAccount();
  const [refreshing, setRefreshing] = useState(false);
  const refresh = () => {
    setRefreshing(true);
    void refreshServers().finally(() => setRefreshing(false));
  };
  return (
    <div className="tolvo-screen">
      <TitleBar className="tolvo-titlebar-ruled">
        <span className="tolvo-titlebar-fill" />
        <AccountMenu onSettings={onSettings} />
      </TitleBar>
      <main className="tolvo-server-list tolvo-scroll">
        <div className="tolvo-server-column">
          <header className="tolvo-server-head">
            <div>
              <h1>Your Servers</h1>
              <p>Pick a server or department to moderate.</p>
            </div>
            <Button variant="quiet" className="tolvo-server-refresh" disabled={refreshing} onClick={refresh}>
              <RefreshCw size={14} aria-hidden className={refreshing ? "tolvo-spin" : undefined} />
              Refresh Servers
            </Button>
          </header>
          {error !== null && <p className="tolvo-server-error">{error}</p>}
          {servers === null ? (
            <div className="tolvo-server-placeholders" aria-busy="true">
              {[0, 1, 2].map((i) => (
                <div key={i} className="tolvo-server-placeholder" />
              ))}
            </div>
          ) : servers.length === 0 ? (
            <div className="tolvo-server-card tolvo-server-empty">
              <h2>No servers yet</h2>
              <p>Tolvo has to be in the server and you need one of its staff roles. If you were just given a role, refresh your servers.</p>
            </div>
          ) : (
            <ServerSections groups={groupServers(servers)} />
          )}
        </div>
      </main>
    </div>
  );
}

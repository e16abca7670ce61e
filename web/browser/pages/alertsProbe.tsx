// The custom alerts editor on its own, for "?show=alerts" of the main probe page: signed in on the fake
// service's server "100", holding the list the way the settings form does.
import { useState } from "react";
import { AccountContext, type Account } from "../../src/main/account/AccountProvider";
import { CustomAlertsEditor } from "../../src/main/alerts/CustomAlertsEditor";
import type { CustomAlert } from "../../src/shared/nativeRecords";

const SERVER = { id: "100", name: "Main", icon: null, tier: "admin" as const };

const account: Account = {
  status: "signedIn",
  user: { id: "1", username: "ana", displayName: "Ana", avatar: null },
  servers: [SERVER],
  server: SERVER,
  error: null,
  signIn: async () => undefined,
  signOut: () => undefined,
  selectServer: () => undefined,
  refreshServers: async () => undefined,
};

const START: CustomAlert[] = [
  { id: "al_other", kind: "punishment", value: "Ban", enabled: false, guildId: "200", server: "River City RP" },
];

export function AlertsProbe() {
  const [alerts, setAlerts] = useState(START);
  return (
    <AccountContext.Provider value={account}>
      <div style={{ maxWidth: 640, padding: 24 }}>
        <CustomAlertsEditor alerts={alerts} onChange={setAlerts} />
      </div>
    </AccountContext.Provider>
  );
}

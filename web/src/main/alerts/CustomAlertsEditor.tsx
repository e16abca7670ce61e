// "Custom alerts": the user's rules for a punishment type being logged or a player joining, per server.
// The list it is given is what it shows; every change goes out whole through onChange, and the back end
// cleans what it stores.
import { Plus, Trash2 } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { api } from "../../api/api";
import type { PunishmentType } from "../../api/records";
import { useCachedResource } from "../../api/useCachedResource";
import { Button, Select, SettingsGroup, SettingsRow, Switch } from "../../shared/controls";
import type { AlertKind, CustomAlert } from "../../shared/nativeRecords";
import { useAccount } from "../account/AccountProvider";
import { serverLabel } from "../account/servers";
import { addRow, alertDescription, newAlertId } from "./customAlerts";

export interface CustomAlertsEditorProps {
  alerts: readonly CustomAlert[];
  onChange: (alerts: CustomAlert[]) => void;
}

const KIND_OPTIONS = [
  { value: "punishment", label: "A punishment" },
  { value: "join", label: "A player joins" },
] as const;

const NO_TYPES: readonly PunishmentType[] = [];

export function CustomAlertsEditor({ alerts, onChange }: CustomAlertsEditorProps) {
  const { server } = useAccount();
  const [kind, setKind] = useState<AlertKind>("punishment");
  const [username, setUsername] = useState("");
  const [chosenType, setChosenType] = useState("");

  const serverId = server?.id ?? null;
  const types = useCachedResource<PunishmentType[]>(
    serverId === null ? null : `punishment-types:${serverId}`,
    () => api.punishments.types(serverId ?? ""),
    undefined,
    true,
  );
  const typeList = (serverId !== null && types.data) || NO_TYPES;
  const typeNames = typeList.map((type) => type.name);
  const row = addRow({ kind, username, chosenType, typeNames, serverId, alerts });
  const label = server ? serverLabel(server) : null;

  const add = () => {
    if (!row.canAdd || server === null) return;
    const alert: CustomAlert = { id: newAlertId(), kind, value: row.value, enabled: true, guildId: server.id, server: serverLabel(server) };
    onChange([...alerts, alert]);
    setUsername("");
  };
  const onUsernameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    add();
  };
  const setEnabled = (id: string, enabled: boolean) => onChange(alerts.map((alert) => (alert.id === id ? { ...alert, enabled } : alert)));
  const remove = (id: string) => onChange(alerts.filter((alert) => alert.id !== id));

  const footnote = row.hint ?? (label !== null ? `New alerts are for ${label}.` : undefined);

  return (
    <SettingsGroup title="Custom alerts" footnote={footnote}>
      <div className="tolvo-alert-add">
        <Select
          className="tolvo-alert-select"
          label="Alert me when"
          options={KIND_OPTIONS}
          value={kind}
          onChange={(value) => setKind(value === "join" ? "join" : "punishment")}
        />
        {kind === "join" ? (
          <input
            className="tolvo-field tolvo-alert-fill"
            placeholder="Roblox username"
            aria-label="Roblox username"
            maxLength={20}
            spellCheck={false}
            autoComplete="off"
            autoCorrect="off"
            autoCapitalize="off"
            aria-invalid={row.hint !== null || undefined}
            value={username}
            onChange={(event) => setUsername(event.target.value)}
            onKeyDown={onUsernameKey}
          />
        ) : typeList.length > 0 ? (
          <Select
            className="tolvo-alert-select tolvo-alert-fill"
            label="Punishment type"
            options={typeNames.map((name) => ({ value: name, label: name }))}
            value={row.value}
            onChange={setChosenType}
          />
        ) : (
          <p className="tolvo-alert-types-note tolvo-alert-fill">{typesNote(serverId, types.error)}</p>
        )}
        <Button disabled={!row.canAdd} onClick={add}>
          <Plus size={14} aria-hidden="true" />
          Add
        </Button>
      </div>
      {alerts.map((alert) => {
        const description = alertDescription(alert);
        return (
          <SettingsRow key={alert.id} title={description}>
            <Switch checked={alert.enabled} label={`${description} alert`} onChange={(enabled) => setEnabled(alert.id, enabled)} />
            <Button variant="ghost" size="icon-sm" aria-label={`Delete the ${description} alert`} title="Delete" onClick={() => remove(alert.id)}>
              <Trash2 size={14} aria-hidden="true" />
            </Button>
          </SettingsRow>
        );
      })}
    </SettingsGroup>
  );
}

function typesNote(serverId: string | null, error: string | null): string {
  if (serverId === null) return "Pick a server first.";
  if (error !== null) return "Your server's punishment types didn't load.";
  return "Loading your server's punishment types…";
}

// "Create New Log": logs a punishment with a reason and an optional evidence link.
import { X } from "lucide-react";
import { useState, type FormEvent } from "react";
import { Avatar } from "../../../shared/controls/Avatar";
import { api } from "../../../api/api";
import type { ErlcPlayer, PunishmentType } from "../../../api/records";
import { Button, Select } from "../../../shared/controls";
import { logError, logNotice, noticeDetail } from "../../../shared/frontendLog";
import { useToast } from "../../toasts/ToastProvider";
import { LoadingBlock } from "../parts/LoadingBlock";
import { PanelSection } from "../parts/PanelSection";
import { EVIDENCE_MAX, evidenceAllowed, isRobloxUsername, REASON_MAX, USERNAME_MAX, usernameHint } from "./logRules";

export interface CreateLogFormProps {
  guildId: string;
  types: readonly PunishmentType[] | null;
  players: readonly ErlcPlayer[];
  headshots: Record<string, string>;
  target: string;
  onTarget: (username: string) => void;
  onLogged: () => void;
}

export const ROSTER_LIST_ID = "tolvo-panel-players";

export function CreateLogForm({ guildId, types, players, headshots, target, onTarget, onLogged }: CreateLogFormProps) {
  const [chosen, setChosen] = useState<string | null>(null);
  const [reason, setReason] = useState("");
  const [evidence, setEvidence] = useState("");
  const [sending, setSending] = useState(false);
  const toast = useToast();

  const name = target.trim();
  const type = types?.find((entry) => entry.name === chosen)?.name ?? types?.[0]?.name ?? null;
  const match = players.find((player) => player.username.toLowerCase() === name.toLowerCase()) ?? null;
  const hint = usernameHint(name);
  const evidenceOk = evidenceAllowed(evidence.trim());
  const canSend = type !== null && isRobloxUsername(name) && reason.trim() !== "" && evidenceOk && !sending;

  if (types !== null && types.length === 0) return null;

  const send = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!canSend || type === null) return;
    const username = match?.username ?? name;
    setSending(true);
    try {
      await api.punishments.create(guildId, {
        username,
        type,
        reason: reason.trim(),
        robloxId: match ? match.id : undefined,
        proof: evidence.trim() || undefined,
      });
      toast({ kind: "done", title: `${type} logged for ${username}` });
      onTarget("");
      setReason("");
      setEvidence("");
      onLogged();
    } catch (error) {
      logError("panel", error, "Logging a punishment failed");
      logNotice(`Couldn't log a ${type} for ${username}`, error);
      toast({ kind: "error", title: "That punishment wasn't logged", body: noticeDetail(error) });
    } finally {
      setSending(false);
    }
  };

  return (
    <PanelSection title="Create New Log">
      <form className="tolvo-log-form" onSubmit={send}>
        <label className="tolvo-log-field">
          Roblox Username
          <span className="tolvo-log-name" data-matched={match !== null}>
            {match && <Avatar src={headshots[String(match.id)]} name={match.username} round sizeClass="tolvo-avatar-22" />}
            <input
              className="tolvo-field"
              placeholder="Who is this for?"
              list={ROSTER_LIST_ID}
              maxLength={USERNAME_MAX}
              value={target}
              onChange={(event) => onTarget(event.target.value)}
            />
            {target !== "" && (
              <button type="button" className="tolvo-log-clear" aria-label="Clear the username" onClick={() => onTarget("")}>
                <X size={13} aria-hidden="true" />
              </button>
            )}
          </span>
          <datalist id={ROSTER_LIST_ID}>
            {players.map((player) => (
              <option key={player.id} value={player.username} />
            ))}
          </datalist>
          {hint && <p className="tolvo-log-hint">{hint}</p>}
        </label>
        <div className="tolvo-log-field">
          Type
          {types && type ? (
            <Select label="Punishment type" options={types.map((entry) => ({ value: entry.name, label: entry.name }))} value={type} onChange={setChosen} />
          ) : (
            <LoadingBlock height={48} />
          )}
        </div>
        <label className="tolvo-log-field">
          Reason
          <textarea className="tolvo-field" rows={3} placeholder="What happened?" maxLength={REASON_MAX} value={reason} onChange={(event) => setReason(event.target.value)} />
        </label>
        <label className="tolvo-log-field">
          Evidence
          <input
            className="tolvo-field"
            placeholder="Link to a clip or screenshot (optional)"
            maxLength={EVIDENCE_MAX}
            value={evidence}
            aria-invalid={!evidenceOk}
            onChange={(event) => setEvidence(event.target.value)}
          />
          {!evidenceOk && <p className="tolvo-log-hint">Evidence has to be an http or https link.</p>}
        </label>
        <Button type="submit" disabled={!canSend}>
          {sending ? "Logging…" : type ? `Log ${type}` : "Log Punishment"}
        </Button>
      </form>
    </PanelSection>
  );
}

import { Check, LoaderCircle, Plus } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { api } from "../../api/api";
import type { PunishmentType } from "../../api/records";
import { useCachedResource } from "../../api/useCachedResource";
import { log, logError, logNotice } from "../../shared/frontendLog";
import { KeyHint } from "../KeyHint";
import { createErrorText, digitTypeIndex, offeredTypes, REASON_LIMIT, typeHint } from "./createLog";
import { SidePanelFrame } from "./SidePanelFrame";
import { TypeIconView } from "./TypeIconView";
import { useLatest } from "../../shared/useLatest";

export interface OverlayCreateLogPanelProps {
  guildId: string;
  username: string;
  onBack: () => void;
  onCreated: (type: string) => void;
}

function TypeStep({ guildId, onChoose }: { guildId: string; onChoose: (type: PunishmentType) => void }) {
  const types = useCachedResource(`punishment-types:${guildId}`, () => api.punishments.types(guildId), undefined, true);
  const offered = offeredTypes(types.data);
  const offeredRef = useLatest(offered);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const index = digitTypeIndex(event, offeredRef.current.length);
      const type = index === null ? undefined : offeredRef.current[index];
      if (!type) return;
      event.preventDefault();
      onChoose(type);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onChoose, offeredRef]);

  return (
    <div className="ov-type-step">
      <p className="ov-hint">{typeHint(types.error, types.data)}</p>
      {offered.length > 0 && (
        <div className="ov-type-grid">
          {offered.map((type, index) => (
            <button key={type.name} type="button" className="ov-type-button" onClick={() => onChoose(type)}>
              <TypeIconView type={type.name} />
              <span className="ov-type-name">{type.name}</span>
              <KeyHint>{String(index + 1)}</KeyHint>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function OverlayCreateLogPanel({ guildId, username, onBack, onCreated }: OverlayCreateLogPanelProps) {
  const [type, setType] = useState<PunishmentType | null>(null);
  const [reason, setReason] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const inFlight = useRef(false);
  const text = reason.trim();

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (type === null || text === "" || submitting || inFlight.current) return;
    inFlight.current = true;
    setSubmitting(true);
    setError(null);
    try {
      await api.punishments.create(guildId, { username, type: type.name, reason: text });
    } catch (failure) {
      logError("overlay", failure, "Logging a punishment failed");
      logNotice(`Couldn't log a ${type.name} for ${username}`, failure);
      setError(createErrorText(failure));
      setSubmitting(false);
      inFlight.current = false;
      return;
    }
    log("info", "overlay", `Logged a ${type.name} from the capture overlay`);
    onCreated(type.name);
  };

  return (
    <SidePanelFrame icon={<Plus size={12} />} title={`Create Log for ${username}`} hintKey="P" onBack={onBack}>
      {type === null ? (
        <TypeStep guildId={guildId} onChoose={setType} />
      ) : (
        <form className="ov-reason-step" onSubmit={(event) => void submit(event)}>
          <div className="ov-chosen-type">
            <span>{type.name}</span>
            <button type="button" className="ov-change" onClick={() => setType(null)}>
              Change
            </button>
          </div>
          <input
            className="ov-reason"
            autoFocus
            value={reason}
            maxLength={REASON_LIMIT}
            placeholder="Enter reason…"
            aria-label="Reason"
            onChange={(event) => setReason(event.target.value.slice(0, REASON_LIMIT))}
          />
          {error !== null && <p className="ov-form-error">{error}</p>}
          <div className="ov-form-footer">
            <span className="ov-hint">
              Press <KeyHint>Enter</KeyHint> to submit
            </span>
            <button type="submit" className="tolvo-primary ov-create" disabled={text === "" || submitting}>
              {submitting ? <LoaderCircle size={13} className="ov-spin" aria-hidden="true" /> : <Check size={13} aria-hidden="true" />}
              Create
            </button>
          </div>
        </form>
      )}
    </SidePanelFrame>
  );
}

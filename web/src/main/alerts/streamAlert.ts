// Which live events of the selected server become alerts: custom join alerts and unanswered mod calls.
import { isRecord } from "../../shared/checks";
import type { LiveEvent } from "../../api/eventFrames";
import type { CustomAlert } from "../../shared/nativeRecords";
import type { Toast } from "../toasts/ToastProvider";
import type { AlertTone } from "./alertBus";
import { customAlertMatches } from "./customAlerts";

export interface StreamAlert {
  toast: Toast;
  title: string;
  tone: AlertTone;
}

const record = (value: unknown): Record<string, unknown> | null => (isRecord(value) ? value : null);

const nonEmptyText = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

function callerName(caller: Record<string, unknown> | null): string {
  const username = nonEmptyText(caller?.username);
  if (username !== null) return username;
  const id = caller?.id;
  if ((typeof id === "number" && id !== 0) || (typeof id === "string" && id !== "" && id !== "0")) return `Player ${id}`;
  return "Someone";
}

// A moderator counts as present unless it is absent, null or an empty text.
const hasModerator = (moderator: unknown): boolean => moderator !== undefined && moderator !== null && moderator !== "";

/** label is the selected server's label, or null without a server. */
export function streamAlert(event: LiveEvent, alerts: readonly CustomAlert[], serverId: string | null, label: string | null): StreamAlert | null {
  const data = record(event.data);
  const source = label || undefined;
  if (event.event === "join") {
    const username = nonEmptyText(record(data?.player)?.username);
    if (username === null || !customAlertMatches(alerts, "join", username, serverId ?? "")) return null;
    const title = `${username} joined ${label ?? "the game"}`;
    return { title, tone: "custom", toast: { kind: "prompt", meta: "Alert", title, source } };
  }
  if (event.event === "modcall") {
    const call = record(data?.call);
    if (hasModerator(call?.moderator)) return null;
    const title = `${callerName(record(call?.caller))} needs a moderator`;
    return { title, tone: "modcall", toast: { kind: "modcall", meta: "Mod call", title, source } };
  }
  return null;
}

// The main page's in-page broadcast of alerts: sounds and desktop notifications react to each one apart
// from the toast its source shows.

export type AlertTone = "custom" | "modcall";

export interface AlertEvent {
  id: number;
  at: number;
  title: string;
  detail: string | null;
  tone: AlertTone;
  source: string | null;
}

export type AlertListener = (event: AlertEvent) => void;

let lastId = 0;
const listeners = new Set<AlertListener>();

export function emitAlert(title: string, detail: string | null, tone: AlertTone, source: string | null): void {
  const event: AlertEvent = { id: ++lastId, at: Date.now(), title, detail, tone, source };
  for (const listener of [...listeners]) listener(event);
}

export function subscribeAlerts(listener: AlertListener): () => void {
  // A wrapper per subscription, so one listener subscribed twice is called twice and leaves once per call.
  const entry: AlertListener = (event) => listener(event);
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

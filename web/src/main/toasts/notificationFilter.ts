// How the Notifications page reads stored notifications: their kind, their texts and which a search lists.
// A stored record is used as stored, so any field but id, title and at may hold anything.
import type { NotificationRecord } from "./notificationStore";
import { TOAST_LIFETIMES, type ToastKind } from "./toastStack";

/** The record's kind when it is one of the toast kinds (an own key, never one inherited), else "done". */
const isToastKind = (kind: unknown): kind is ToastKind => typeof kind === "string" && Object.hasOwn(TOAST_LIFETIMES, kind);
export const recordKind = (record: NotificationRecord): ToastKind => (isToastKind(record.kind) ? record.kind : "done");

/** A stored field as text; anything else reads as absent. */
export const recordText = (value: unknown): string | null => (typeof value === "string" ? value : null);

export function filterNotifications(records: readonly NotificationRecord[], search: string): readonly NotificationRecord[] {
  const query = search.trim().toLowerCase();
  if (query === "") return records;
  return records.filter((record) => [record.title, record.meta, record.body].some((text) => recordText(text)?.toLowerCase().includes(query)));
}

export function notificationLine(record: NotificationRecord): string {
  const source = recordText(record.source);
  return [recordText(record.meta), source === null ? null : `From ${source}`].filter((part) => part).join(" · ");
}

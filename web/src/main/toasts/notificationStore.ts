// Every toast the main page showed, kept in local storage and shared by the windows of the origin.
import { useSyncExternalStore } from "react";
import type { Toast } from "./toastStack";

export interface NotificationRecord {
  id: string;
  kind?: string;
  title: string;
  meta: string | null;
  body: string | null;
  source: string | null;
  at: number;
}

export const NOTIFICATIONS_KEY = "tolvo.notifications";
export const NOTIFICATIONS_KEPT = 200;

let memory: NotificationRecord[] | null = null;
const listeners = new Set<() => void>();

const isNotification = (value: unknown): value is NotificationRecord =>
  typeof value === "object" && value !== null && "id" in value && "title" in value && "at" in value &&
  typeof value.id === "string" && typeof value.title === "string" && typeof value.at === "number";

function load(): NotificationRecord[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(NOTIFICATIONS_KEY) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter(isNotification) : [];
  } catch {
    return [];
  }
}

export function readNotifications(): NotificationRecord[] {
  memory ??= load();
  return memory;
}

function replace(list: NotificationRecord[]): void {
  memory = list;
  try {
    localStorage.setItem(NOTIFICATIONS_KEY, JSON.stringify(list));
  } catch {
    // the list lives on in memory for this page
  }
  for (const listener of [...listeners]) listener();
}

export function appendNotification(toast: Toast): void {
  const record: NotificationRecord = {
    id: crypto.randomUUID(),
    kind: toast.kind ?? "done",
    title: toast.title,
    meta: toast.meta ?? null,
    body: toast.body ?? null,
    source: toast.source ?? null,
    at: Date.now(),
  };
  replace([record, ...readNotifications()].slice(0, NOTIFICATIONS_KEPT));
}

export function clearNotifications(): void {
  replace([]);
}

function onStorage(event: StorageEvent): void {
  if (event.key !== NOTIFICATIONS_KEY) return;
  memory = null;
  for (const listener of [...listeners]) listener();
}

export function subscribeNotifications(listener: () => void): () => void {
  if (listeners.size === 0) window.addEventListener("storage", onStorage);
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) window.removeEventListener("storage", onStorage);
  };
}

export function useNotifications(): NotificationRecord[] {
  return useSyncExternalStore(subscribeNotifications, readNotifications);
}

// Tests start each case from what local storage holds.
export function forgetLoadedNotifications(): void {
  memory = null;
}

// Which stored notifications the Notifications page lists for a search.
import type { NotificationRecord } from "./notificationStore";

export function filterNotifications(records: readonly NotificationRecord[], search: string): readonly NotificationRecord[] {
  const query = search.trim().toLowerCase();
  if (query === "") return records;
  return records.filter((record) => [record.title, record.meta, record.body].some((text) => text?.toLowerCase().includes(query)));
}

export const notificationLine = (record: NotificationRecord): string =>
  [record.meta, record.source === null || record.source === undefined ? null : `From ${record.source}`].filter((part) => part).join(" · ");

// The settings tab "inbox": everything the toasts told the user on this computer, searchable.
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { Button, PageFrame, PageSearchField, formatAgo, useNow } from "../../shared/controls";
import { filterNotifications, notificationLine, recordKind, recordText } from "./notificationFilter";
import { clearNotifications, useNotifications } from "./notificationStore";
import { TOAST_ICONS } from "./ToastCard";

const dateText = (at: number) => new Date(at).toLocaleString(undefined, { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });

export function NotificationsPage() {
  const records = useNotifications();
  const [search, setSearch] = useState("");
  const now = useNow(30_000);
  const shown = filterNotifications(records, search);
  return (
    <PageFrame title="Notifications" description="Everything Tolvo Dunmo has told you on this computer, newest first.">
      <div className="tolvo-inbox-tools">
        <PageSearchField value={search} placeholder="Search notifications" onChange={setSearch} className="tolvo-inbox-search" />
        <Button variant="secondary" disabled={records.length === 0} onClick={clearNotifications}>
          <Trash2 size={14} aria-hidden />
          Clear
        </Button>
      </div>
      {shown.length === 0 ? (
        <div className="tolvo-inbox-empty">
          <div>{search !== "" ? "Nothing matches" : "No notifications yet"}</div>
          <p>Mod calls, session alerts, shift changes and anything else Tolvo Dunmo pops up land here.</p>
        </div>
      ) : (
        <ul className="tolvo-inbox-list" aria-label="Notifications">
          {shown.map((record) => {
            const kind = recordKind(record);
            const Icon = TOAST_ICONS[kind];
            const body = recordText(record.body);
            const line = notificationLine(record);
            return (
              <li key={record.id} className="tolvo-inbox-row" data-kind={kind}>
                <Icon size={14} aria-hidden className="tolvo-inbox-icon" />
                <div className="tolvo-inbox-text">
                  <div className="tolvo-inbox-title">{record.title}</div>
                  {body && <div className="tolvo-inbox-body">{body}</div>}
                  {line !== "" && <div className="tolvo-inbox-line">{line}</div>}
                </div>
                <time className="tolvo-inbox-age" title={dateText(record.at)} dateTime={new Date(record.at).toISOString()}>
                  {formatAgo(Math.floor(record.at / 1000), now)}
                </time>
              </li>
            );
          })}
        </ul>
      )}
    </PageFrame>
  );
}

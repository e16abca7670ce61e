// "Punishment Logs": the server's records, newest first, with a two-press delete.
import { Trash2 } from "lucide-react";
import { Avatar } from "../../../shared/controls/Avatar";
import { punishmentTone, userAvatarImage } from "../../../api/display";
import { api } from "../../../api/api";
import { isRobloxId, type Member, type Punishment } from "../../../api/records";
import { useHeadshots } from "../../../api/useHeadshots";
import { useMembers } from "../../../api/useMembers";
import { Button, formatAgo } from "../../../shared/controls";
import { Badge } from "../parts/Badge";
import { EmptyState } from "../parts/EmptyState";
import { LoadingBlock } from "../parts/LoadingBlock";
import { PanelSection } from "../parts/PanelSection";
import { EvidenceLink } from "./EvidenceLink";
import { useConfirmPress } from "./useConfirmPress";
import { usePanelAction } from "./usePanelAction";
import { usePunishmentPages } from "./usePunishmentPages";

export interface PunishmentLogListProps {
  guildId: string;
  me: string | null;
  refreshKey: number;
  canDelete: boolean;
  now: number;
  onOpen: (username: string, robloxId: string | null) => void;
}

export function moderatorName(record: Pick<Punishment, "moderatorId" | "moderator">, me: string | null, member: Member | undefined): string {
  if (me && record.moderatorId === me) return "You";
  return member?.displayName || record.moderator || "Unknown moderator";
}

const endsText = (record: Punishment) =>
  record.liftedEarly
    ? "Lifted early"
    : new Date((record.expiresAt ?? 0) * 1000).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });

interface RecordCardProps {
  record: Punishment;
  member: Member | undefined;
  headshot: string | undefined;
  me: string | null;
  now: number;
  armed: boolean;
  onDelete: (() => void) | null;
  onOpen: PunishmentLogListProps["onOpen"];
}

function RecordCard({ record, member, headshot, me, now, armed, onDelete, onOpen }: RecordCardProps) {
  const robloxId = isRobloxId(record.robloxId) ? String(record.robloxId) : null;
  const moderator = moderatorName(record, me, member);
  return (
    <li className="tolvo-log-card">
      <div className="tolvo-log-head">
        <Avatar src={member ? userAvatarImage(member) : null} name={moderator} round sizeClass="tolvo-avatar-26" />
        <span className="tolvo-log-moderator">{moderator}</span>
        {onDelete && (
          <button
            type="button"
            className={armed ? "tolvo-log-delete tolvo-panic" : "tolvo-log-delete"}
            data-armed={armed}
            aria-label={armed ? "Press again to delete" : `Delete the ${record.type.toLowerCase()} for ${record.username}`}
            onClick={onDelete}
          >
            {armed ? "Press again" : <Trash2 size={13} aria-hidden="true" />}
          </button>
        )}
      </div>
      <Badge tone={punishmentTone(record.type)}>{record.type}</Badge>
      <dl className="tolvo-log-terms">
        <dt>User</dt>
        <dd>
          <Avatar src={headshot} name={record.username} round sizeClass="tolvo-avatar-20" />
          <button type="button" className="tolvo-link-button" onClick={() => onOpen(record.username, robloxId)}>
            {record.username}
          </button>
        </dd>
        <dt>Roblox ID</dt>
        <dd>{robloxId ?? "Not linked"}</dd>
        <dt>Reason</dt>
        <dd className="tolvo-log-reason">
          {record.reason}
          {record.proof && <EvidenceLink url={record.proof} />}
        </dd>
        {record.temporary && record.expiresAt != null && (
          <>
            <dt>Ends</dt>
            <dd>{endsText(record)}</dd>
          </>
        )}
        <dt>Previous punishments</dt>
        <dd>{record.previous ?? 0}</dd>
      </dl>
      <p className="tolvo-log-foot">Created {formatAgo(record.issuedAt, now)}</p>
    </li>
  );
}

export function PunishmentLogList({ guildId, me, refreshKey, canDelete, now, onOpen }: PunishmentLogListProps) {
  const pages = usePunishmentPages(guildId, refreshKey);
  const confirm = useConfirmPress();
  const action = usePanelAction();
  const records = pages.records;
  const members = useMembers(guildId, (records ?? []).map((record) => record.moderatorId).filter((id): id is string => !!id));
  const headshots = useHeadshots(guildId, (records ?? []).map((record) => record.robloxId).filter(isRobloxId));

  const remove = (record: Punishment) => {
    if (!confirm.press(record.id)) return;
    void action((server) => api.punishments.remove(server, record.id), "Punishment deleted").finally(pages.resetToFirstPage);
  };

  const body = () => {
    if (records === null) return pages.error ? <EmptyState title="Punishments aren't available" line={pages.error} /> : <LoadingBlock height={128} />;
    if (records.length === 0) return <EmptyState title="Nothing logged yet" line="Punishments logged here or with the bot show up here." />;
    return (
      <>
        <ul className="tolvo-log-list" data-test="punishment-list">
          {records.map((record) => (
            <RecordCard
              key={record.id}
              record={record}
              member={record.moderatorId ? members.get(record.moderatorId) : undefined}
              headshot={record.robloxId != null ? headshots[String(record.robloxId)] : undefined}
              me={me}
              now={now}
              armed={confirm.armed === record.id}
              onDelete={canDelete ? () => remove(record) : null}
              onOpen={onOpen}
            />
          ))}
        </ul>
        {pages.cursor !== null && (
          <Button variant="quiet" size="sm" disabled={pages.loadingMore} onClick={pages.loadMore}>
            {pages.loadingMore ? "Loading…" : "Load More"}
          </Button>
        )}
      </>
    );
  };

  return (
    <PanelSection title="Punishment Logs" fill>
      {body()}
    </PanelSection>
  );
}

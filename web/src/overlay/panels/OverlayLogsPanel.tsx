import { ScrollText } from "lucide-react";
import { Avatar } from "../../shared/controls/Avatar";
import { punishmentTone, TONE_CLASSES, userAvatarImage } from "../../api/display";
import type { Punishment } from "../../api/records";
import { useMembers } from "../../api/useMembers";
import { classNames } from "../../shared/classNames";
import { entriesBadge, formatLogDate, moderatorIds, moderatorName } from "./logsList";
import { SidePanelFrame } from "./SidePanelFrame";

export interface OverlayLogsPanelProps {
  guildId: string;
  name: string;
  punishments: Punishment[] | null;
  onBack: () => void;
}

export function OverlayLogsPanel({ guildId, name, punishments, onBack }: OverlayLogsPanelProps) {
  const members = useMembers(guildId, moderatorIds(punishments));
  return (
    <SidePanelFrame
      icon={<ScrollText size={12} />}
      title={`Logs for ${name}`}
      badge={punishments === null ? null : entriesBadge(punishments.length)}
      hintKey="L"
      onBack={onBack}
    >
      <div className="tolvo-scroll ov-log-list">
        {punishments === null && <div className="ov-log-placeholder ov-pulse" data-testid="logs-placeholder" />}
        {punishments?.length === 0 && <p className="ov-log-empty">No logs for this player yet.</p>}
        {punishments?.map((record) => {
          const member = record.moderatorId ? members.get(record.moderatorId) : undefined;
          const moderator = moderatorName(record, member);
          const tone = punishmentTone(record.type);
          return (
            <article key={record.id} className="ov-log-card">
              <div className="ov-log-top">
                <span className={classNames("ov-log-type", TONE_CLASSES[tone])} data-chip-tone={tone}>
                  {record.type}
                </span>
                <span className="ov-log-date">{formatLogDate(record.issuedAt)}</span>
              </div>
              <p className="ov-log-reason">{record.reason || "No reason given"}</p>
              <div className="ov-log-moderator">
                <Avatar src={member ? userAvatarImage(member, 32) : null} name={moderator} round sizeClass="ov-avatar-16" />
                <span>{moderator}</span>
              </div>
            </article>
          );
        })}
      </div>
    </SidePanelFrame>
  );
}

// Who is on duty on this server, with durations that run between polls.
import { useMemo } from "react";
import { Avatar } from "../../../shared/controls/Avatar";
import { formatClock, userAvatarImage } from "../../../api/display";
import type { Shift } from "../../../api/records";
import { useMembers } from "../../../api/useMembers";
import { useNow } from "../../../shared/controls";
import { Badge } from "../parts/Badge";
import { EmptyState } from "../parts/EmptyState";
import { LoadingBlock } from "../parts/LoadingBlock";
import { PanelSection } from "../parts/PanelSection";
import { RunningTime } from "../parts/RunningTime";
import { liveDuration, onDutySubLine, sortShifts, staffName } from "./onDuty";

export interface OnDutyListProps {
  guildId: string;
  shifts: readonly Shift[] | null;
  me: string | null;
}

export function OnDutyList({ guildId, shifts, me }: OnDutyListProps) {
  const members = useMembers(guildId, shifts?.map((shift) => shift.userId) ?? []);
  // Each poll's durations count from the moment its data arrived.
  // eslint-disable-next-line react-hooks/purity -- taken once per poll's list, as the durations' origin
  const arrivedAt = useMemo(() => (shifts ? Date.now() : 0), [shifts]);
  const ordered = useMemo(() => (shifts ? sortShifts(shifts) : null), [shifts]);
  const now = useNow(1_000);
  const body = () => {
    if (!ordered) return <LoadingBlock height={48} />;
    if (ordered.length === 0) return <EmptyState title="Nobody is on duty" />;
    return (
      <ul className="tolvo-duty-list">
        {ordered.map((shift) => {
          const member = members.get(shift.userId);
          const name = staffName(shift, me, member);
          return (
            <li key={shift.id} className="tolvo-duty-row">
              <Avatar src={member ? userAvatarImage(member) : null} name={name} round />
              <span className="tolvo-player-names">
                <span className="tolvo-player-name">{name}</span>
                <span className="tolvo-player-team">{shift.type}</span>
              </span>
              {shift.onBreak ? <Badge tone="warn">On Break</Badge> : <Badge tone="good">On Duty</Badge>}
              <span className="tolvo-duty-time">
                <RunningTime text={formatClock(liveDuration(shift, arrivedAt, Math.max(now, arrivedAt)))} />
              </span>
            </li>
          );
        })}
      </ul>
    );
  };
  return (
    <PanelSection title="On Duty" sub={shifts ? onDutySubLine(shifts) : undefined}>
      {body()}
    </PanelSection>
  );
}

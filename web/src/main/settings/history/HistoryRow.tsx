// One captured player in the History list: avatar with its selection box, names, badges, and the row's actions.
import { BadgeCheck, Ban, Check, Copy, ExternalLink, Trash2 } from "lucide-react";
import { motion } from "motion/react";
import { forwardRef, type MouseEvent } from "react";
import { AvatarTile, Button, Checkbox, formatAccountAge, formatAgo } from "../../../shared/controls";
import type { HistoryEntry } from "../../../shared/nativeRecords";
import { openExternal } from "../../../shared/shellPlugins";
import { robloxProfileUrl } from "../../../api/robloxProfile";
import { useCopyMark } from "./useCopyMark";

interface HistoryRowProps {
  entry: HistoryEntry;
  now: number;
  selected: boolean;
  selecting: boolean;
  focused: boolean;
  onToggle: (id: string) => void;
  onForget: (id: string) => void;
  onFocusRow: (id: string) => void;
}

const keepFromRow = (event: MouseEvent) => event.stopPropagation();

export const HistoryRow = forwardRef<HTMLDivElement, HistoryRowProps>(function HistoryRow(
  { entry, now, selected, selecting, focused, onToggle, onForget, onFocusRow },
  ref,
) {
  const [copied, copy] = useCopyMark();
  const age = formatAccountAge(entry.created, now);
  const profile = robloxProfileUrl(entry.userId);
  const details = [`@${entry.username}`, ...(age ? [age] : []), ...(entry.captures > 1 ? [`seen ${entry.captures}×`] : [])];
  return (
    <motion.div
      ref={ref}
      role="option"
      aria-selected={selected}
      tabIndex={focused ? 0 : -1}
      className="tolvo-history-row"
      data-test="history-row"
      data-selected={selected || undefined}
      data-selecting={selecting || undefined}
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      exit={{ opacity: 0 }}
      onFocus={() => onFocusRow(entry.id)}
      onClick={() => (selecting ? onToggle(entry.id) : copy(entry.username))}
      onKeyDown={(event) => {
        if (event.key !== "Enter" || event.target !== event.currentTarget) return;
        event.preventDefault();
        copy(entry.username);
      }}
    >
      <span className="tolvo-history-avatar">
        <AvatarTile src={entry.avatarUrl} size="row" />
        {/* Only the box itself keeps its click from the row; the avatar around it is the row. */}
        <span onClick={keepFromRow}>
          <Checkbox className="tolvo-history-check" checked={selected} label={`Select ${entry.username}`} onChange={() => onToggle(entry.id)} />
        </span>
      </span>
      <span className="tolvo-history-names">
        <span className="tolvo-history-name">
          <span className="tolvo-fit">{entry.displayName ?? entry.username}</span>
          {entry.hasVerifiedBadge && <BadgeCheck className="tolvo-history-verified" size={14} aria-label="Verified badge" />}
          {entry.isBanned && <Ban className="tolvo-history-banned" size={14} aria-label="Terminated" />}
        </span>
        <span className="tolvo-history-details" data-test="history-details">{details.join(" · ")}</span>
      </span>
      <span className="tolvo-history-actions" onClick={keepFromRow}>
        <span className="tolvo-history-ago">{formatAgo(entry.lastSeen, now)}</span>
        <Button variant="ghost" size="icon-xs" aria-label={`Copy ${entry.username}`} onClick={() => copy(entry.username)}>
          {copied ? <Check size={13} aria-hidden /> : <Copy size={13} aria-hidden />}
        </Button>
        {profile && (
          <Button variant="ghost" size="icon-xs" aria-label={`Open ${entry.username} on Roblox`} onClick={() => void openExternal(profile).catch(() => undefined)}>
            <ExternalLink size={13} aria-hidden />
          </Button>
        )}
        <Button variant="ghost" size="icon-xs" aria-label={`Forget ${entry.username}`} onClick={() => onForget(entry.id)}>
          <Trash2 size={13} aria-hidden />
        </Button>
      </span>
    </motion.div>
  );
});

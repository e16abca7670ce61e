// The floating card of one player: who and where they are, a punishment form and their records.
import { ExternalLink } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Avatar } from "../../../shared/controls/Avatar";
import { api } from "../../../api/api";
import { formatHours, locationLabel, punishmentTone, TONE_CLASSES, userAvatarImage } from "../../../api/display";
import type { ErlcPlayer, PunishmentType, ServerTier } from "../../../api/records";
import { TeamChip } from "../../../shared/controls/TeamChip";
import { useCachedResource } from "../../../api/useCachedResource";
import { useHeadshots } from "../../../api/useHeadshots";
import { useMembers } from "../../../api/useMembers";
import { usePlayerRecord } from "../../../api/usePlayerRecord";
import { AvatarTile, Button, Checkbox, formatAgo, Select } from "../../../shared/controls";
import { logError } from "../../../shared/frontendLog";
import { openUrl } from "../../../shared/opener";
import { playerPoint, teamColour, zoneFrame, zoneStatus } from "../map/geometry";
import { GameMap } from "../map/GameMap";
import { useMapData } from "../map/useMapData";
import { REASON_MAX } from "../logs/logRules";
import { robloxProfileUrl } from "../../../api/robloxProfile";
import { inGameCommand, mayActInGame } from "./cardRules";
import { FloatingCard } from "./FloatingCard";
import { useCardLog } from "./useCardLog";

export type CardPlayer = ErlcPlayer | { username: string; id: number | null };

export interface PlayerCardProps {
  guildId: string;
  tier: ServerTier;
  player: CardPlayer;
  onClose: () => void;
}

const FALLBACK_TYPES = ["Warning"];
const fromSnapshot = (player: CardPlayer): player is ErlcPlayer => "team" in player;

function statusLine(loading: boolean, live: ErlcPlayer | null, playtime: number | null): string {
  const place = live ? (locationLabel(live.location) ?? "In the server") : loading ? "Checking the server…" : "Not in the server";
  return playtime === null ? place : `${place} · ${formatHours(playtime)} played`;
}

function PlayerMapExcerpt({ guildId, live }: { guildId: string; live: ErlcPlayer }) {
  const map = useMapData(guildId);
  if (!map || !live.location) return null;
  const point = playerPoint(live.location);
  const status = zoneStatus(map.zones, live.team, point);
  return (
    <div className="tolvo-player-card-map">
      <GameMap
        map={map}
        label={`${live.username} on the map`}
        focus={point}
        frame={zoneFrame(map.zones, live.team, point)}
        markers={[{ id: live.id != null ? String(live.id) : live.username, label: live.username, point, color: teamColour(live.team), focused: true }]}
        className="tolvo-map-wide"
      />
      {status && <p className="tolvo-player-card-zone">{status}</p>}
    </div>
  );
}

export function PlayerCard({ guildId, tier, player, onClose }: PlayerCardProps) {
  const givenId = player.id ?? null;
  const record = usePlayerRecord(guildId, player.username, givenId !== null ? String(givenId) : null);
  const live = record.live ?? (fromSnapshot(player) ? player : null);
  const robloxId = givenId ?? live?.id ?? null;
  const types = useCachedResource<PunishmentType[]>(`punishment-types:${guildId}`, () => api.punishments.types(guildId), undefined, true);
  const headshots = useHeadshots(guildId, robloxId !== null ? [robloxId] : []);
  const members = useMembers(guildId, (record.punishments ?? []).map((entry) => entry.moderatorId).filter((id): id is string => !!id));

  const [formOpen, setFormOpen] = useState(false);
  const [reason, setReason] = useState("");
  const [chosen, setChosen] = useState("Warning");
  const [inGame, setInGame] = useState(true);
  const reasonField = useRef<HTMLTextAreaElement>(null);
  const log = useCardLog(guildId, player.username, givenId, record.refresh);

  const options = types.data && types.data.length > 0 ? types.data.map((type) => type.name) : FALLBACK_TYPES;
  const type = options.includes(chosen) ? chosen : (options[0] ?? "Warning");
  const command = mayActInGame(tier) ? inGameCommand(type, player.username, reason) : null;
  const profile = robloxProfileUrl(givenId);

  useEffect(() => {
    if (formOpen) reasonField.current?.focus();
  }, [formOpen]);

  const toggleForm = () => {
    setFormOpen((open) => !open);
    setReason("");
  };
  const submit = async () => {
    const trimmed = reason.trim();
    if (trimmed === "" || log.sending) return;
    const closed = await log.send({ type, reason: trimmed, command: command !== null && inGame ? inGameCommand(type, player.username, trimmed) : null });
    if (closed) {
      setFormOpen(false);
      setReason("");
    }
  };
  const onReasonKey = (event: KeyboardEvent) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    event.preventDefault();
    void submit();
  };

  const punishments = record.punishments;
  // eslint-disable-next-line react-hooks/purity -- the record's ages count from the render that shows them
  const drawnAt = Date.now();
  return (
    <FloatingCard label="Player" title={`${player.username} record`} slot="player" onClose={onClose}>
      <div className="tolvo-player-card-identity">
        <AvatarTile src={robloxId !== null ? headshots[String(robloxId)] : null} size="md" className="tolvo-player-card-avatar" />
        <div className="tolvo-player-card-who">
          <span className="tolvo-player-card-name">{player.username}</span>
          {live && (
            <span className="tolvo-player-card-team">
              <TeamChip team={live.team} />
              {live.callsign && <span className="tolvo-fit">{live.callsign}</span>}
            </span>
          )}
        </div>
      </div>
      <p className="tolvo-player-card-status">{statusLine(record.loading, live, record.playtime?.totalSeconds ?? null)}</p>
      {live && <PlayerMapExcerpt guildId={guildId} live={live} />}
      <div className="tolvo-player-card-actions">
        <Button variant={formOpen ? "secondary" : "quiet"} size="sm" aria-pressed={formOpen} onClick={toggleForm}>
          Log Punishment
        </Button>
        {profile && (
          <Button
            variant="quiet"
            size="icon-sm"
            aria-label="Open Roblox profile"
            onClick={() => openUrl(profile).catch((error: unknown) => logError("panel", error, "Opening the Roblox profile failed"))}
          >
            <ExternalLink size={14} aria-hidden="true" />
          </Button>
        )}
      </div>
      {log.failedCommand && (
        <div className="tolvo-player-card-retry" role="status">
          <span>Logged, but the in-game {log.failedCommand.type.toLowerCase()} failed.</span>
          <Button variant="quiet" size="xs" disabled={log.sending} onClick={() => void log.retryCommand()}>
            Send the command again
          </Button>
        </div>
      )}
      <AnimatePresence initial={false}>
        {formOpen && (
          <motion.form
            key="form"
            className="tolvo-player-card-form"
            data-test="punishment-form"
            initial={{ height: 0, opacity: 0 }}
            animate={{ height: "auto", opacity: 1, transition: { duration: 0.2 } }}
            exit={{ height: 0, opacity: 0, transition: { duration: 0.2 } }}
            onSubmit={(event) => {
              event.preventDefault();
              void submit();
            }}
          >
            <div className="tolvo-player-card-type">
              <Select label="Punishment type" options={options.map((name) => ({ value: name, label: name }))} value={type} onChange={setChosen} />
              {command !== null && <Checkbox label={`Also ${type.toLowerCase()} in game`} checked={inGame} onChange={setInGame} />}
              {command !== null && <span aria-hidden="true">Also {type.toLowerCase()} in game</span>}
            </div>
            <textarea
              ref={reasonField}
              className="tolvo-field"
              rows={2}
              placeholder="Reason"
              maxLength={REASON_MAX}
              value={reason}
              onChange={(event) => setReason(event.target.value)}
              onKeyDown={onReasonKey}
            />
            <Button type="submit" disabled={reason.trim() === "" || log.sending}>
              {log.sending ? "Logging…" : `Log ${type}`}
            </Button>
          </motion.form>
        )}
      </AnimatePresence>
      <div className="tolvo-player-card-records">
        <p className="tolvo-player-card-count">
          {punishments === null
            ? (record.error ?? "Loading records…")
            : punishments.length === 0
              ? "Clean record. Nothing logged in this server."
              : `${punishments.length} ${punishments.length === 1 ? "record" : "records"}`}
        </p>
        {punishments?.map((entry) => {
          const member = entry.moderatorId ? members.get(entry.moderatorId) : undefined;
          const moderator = member?.displayName || entry.moderator || "Unknown moderator";
          return (
            <div key={entry.id} className="tolvo-player-card-record">
              <div className="tolvo-player-card-record-head">
                <span className={`tolvo-pill ${TONE_CLASSES[punishmentTone(entry.type)]}`}>{entry.type}</span>
                {entry.expiresAt != null && entry.active && <span className="tolvo-pill tolvo-tone-warn">Active</span>}
                <span className="tolvo-player-card-ago">{formatAgo(entry.issuedAt, drawnAt)}</span>
              </div>
              <p className="tolvo-player-card-reason">{entry.reason}</p>
              <span className="tolvo-player-card-moderator">
                <Avatar src={member ? userAvatarImage(member) : null} name={moderator} round sizeClass="tolvo-avatar-16" />
                <span className="tolvo-fit">{moderator}</span>
              </span>
            </div>
          );
        })}
      </div>
    </FloatingCard>
  );
}

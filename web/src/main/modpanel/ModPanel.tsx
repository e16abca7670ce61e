// The server dashboard: the user's shift, who is on duty, the players, the log form, the game feed and the
// punishment logs, with the player card over them.
import { AnimatePresence } from "motion/react";
import { memo, useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../api/api";
import type { ErlcPlayer, ErlcSnapshot, PlayerRef, PunishmentType, ServerInfo, Shift } from "../../api/records";
import { POLL_INTERVAL_MS } from "../../api/responseCache";
import { useCachedResource } from "../../api/useCachedResource";
import { useNow } from "../../shared/controls";
import { useAccount } from "../account/AccountProvider";
import { useLiveEvents } from "../live/LiveFeedProvider";
import { PlayerCard } from "./card/PlayerCard";
import { GameFeed } from "./feed/GameFeed";
import { useFeed } from "./feed/useFeed";
import { CreateLogForm } from "./logs/CreateLogForm";
import { PunishmentLogList } from "./logs/PunishmentLogList";
import { useMapData } from "./map/useMapData";
import { OnDutyList } from "./players/OnDutyList";
import { PlayerList } from "./players/PlayerList";
import { ShiftCard } from "./shifts/ShiftCard";
import { useShiftControl } from "./shifts/useShiftControl";

export const GAME_SNAPSHOT_POLL_MS = 10_000;
export const LIVE_REFRESH_DELAY_MS = 1_500;
export const PANEL_CLOCK_MS = 15_000;

export interface SelectedPlayer {
  username: string;
  id: number | null;
}

export interface ModPanelProps {
  server: ServerInfo;
  focus: SelectedPlayer | null;
  onFocused: () => void;
}

const NO_HEADSHOTS: Record<string, string> = {};
const NO_PLAYERS: ErlcPlayer[] = [];
const NO_TYPES: PunishmentType[] = [];

// The panel renders again for every snapshot, shift poll and clock; each part redraws only when what it
// shows has changed.
const ShiftCardPart = memo(ShiftCard);
const OnDutyPart = memo(OnDutyList);
const PlayersPart = memo(PlayerList);
const LogFormPart = memo(CreateLogForm);
const FeedPart = memo(GameFeed);
const LogsPart = memo(PunishmentLogList);

// A burst of live events gives one forced snapshot refresh per window.
function useLiveRefresh(refresh: () => void) {
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  useLiveEvents((event) => {
    if (event.event === "heartbeat" || pending.current !== null) return;
    pending.current = setTimeout(() => {
      pending.current = null;
      refresh();
    }, LIVE_REFRESH_DELAY_MS);
  });
  useEffect(
    () => () => {
      if (pending.current !== null) clearTimeout(pending.current);
    },
    [],
  );
}

const statusOf = (shift: Shift | null) => (shift ? (shift.onBreak ? "break" : "duty") : "off");

export function ModPanel({ server, focus, onFocused }: ModPanelProps) {
  const id = server.id;
  const { user } = useAccount();
  const snapshot = useCachedResource<ErlcSnapshot>(`snapshot:${id}`, () => api.erlc.snapshot(id), GAME_SNAPSHOT_POLL_MS);
  const active = useCachedResource<Shift[]>(`shift-active:${id}`, () => api.shifts.active(id), POLL_INTERVAL_MS);
  const types = useCachedResource<PunishmentType[]>(`punishment-types:${id}`, () => api.punishments.types(id), undefined, true);
  const map = useMapData(id);
  const control = useShiftControl();
  const now = useNow(PANEL_CLOCK_MS);
  const [selected, setSelected] = useState<SelectedPlayer | null>(null);
  const [target, setTarget] = useState("");
  const [logCounter, setLogCounter] = useState(0);

  useLiveRefresh(snapshot.refresh);

  const ownShift = control.shift ? `${control.shift.id}:${control.shift.onBreak}` : "none";
  const refreshActive = active.refresh;
  useEffect(() => refreshActive(), [ownShift, refreshActive]);

  useEffect(() => {
    if (!focus) return;
    setSelected(focus);
    onFocused();
  }, [focus, onFocused]);

  // A polled resource keeps whatever reads as before, so a snapshot with one new log keeps the players and
  // headshots it shares with the last one; `useFeed` keeps the feed lines the same way.
  const data = snapshot.data;
  const activeShifts = active.data;
  const players = data?.players ?? null;
  const headshots = data?.headshots ?? NO_HEADSHOTS;
  const feed = useFeed(data);
  const cardPlayer = selected ? (players?.find((player) => player.username === selected.username) ?? selected) : null;

  const openPlayer = useCallback((player: ErlcPlayer | PlayerRef) => setSelected({ username: player.username, id: player.id }), []);
  const openRecord = useCallback((username: string, robloxId: string | null) => setSelected({ username, id: robloxId === null ? null : Number(robloxId) }), []);
  const onLogged = useCallback(() => setLogCounter((count) => count + 1), []);

  return (
    <div className="tolvo-modpanel" role="region" aria-label="Mod Panel">
      <div className="tolvo-modpanel-status" data-test="duty-status" data-status={statusOf(control.shift)} />
      <div className="tolvo-modpanel-work">
        <div className="tolvo-modpanel-column tolvo-scroll" data-test="modpanel-column">
          <ShiftCardPart guildId={id} control={control} />
          <OnDutyPart guildId={id} shifts={activeShifts} me={user?.id ?? null} />
          <PlayersPart
            players={players}
            headshots={headshots}
            serverName={data?.status.name || server.name}
            queue={data?.queue?.length ?? 0}
            error={snapshot.error}
            onOpen={openPlayer}
            map={map}
          />
        </div>
        <div className="tolvo-modpanel-column tolvo-scroll" data-test="modpanel-column">
          <LogFormPart
            guildId={id}
            types={types.data ?? (types.error ? NO_TYPES : null)}
            players={players ?? NO_PLAYERS}
            headshots={headshots}
            target={target}
            onTarget={setTarget}
            onLogged={onLogged}
          />
          <FeedPart entries={feed} headshots={headshots} commands={data?.commandLogs !== null} error={snapshot.error} now={now} onOpen={openPlayer} />
        </div>
        <div className="tolvo-modpanel-column tolvo-scroll" data-test="modpanel-column">
          <LogsPart guildId={id} me={user?.id ?? null} refreshKey={logCounter} canDelete={server.tier !== "staff"} now={now} onOpen={openRecord} />
        </div>
      </div>
      <AnimatePresence>
        {cardPlayer && <PlayerCard key={cardPlayer.username} guildId={id} tier={server.tier} player={cardPlayer} onClose={() => setSelected(null)} />}
      </AnimatePresence>
    </div>
  );
}

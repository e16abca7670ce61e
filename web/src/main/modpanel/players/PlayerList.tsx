// The players in game, as a list or on the map.
import { memo, useCallback, useMemo, useState, type FocusEvent } from "react";
import { Avatar } from "../../../shared/controls/Avatar";
import { teamCallsignLabel } from "../../../api/display";
import type { ErlcPlayer, MapData } from "../../../api/records";
import { Select } from "../../../shared/controls";
import { playerPoint, teamColour } from "../map/geometry";
import { GameMap, type MapMarker } from "../map/GameMap";
import { Badge } from "../parts/Badge";
import { EmptyState } from "../parts/EmptyState";
import { LoadingBlock } from "../parts/LoadingBlock";
import { PanelSection } from "../parts/PanelSection";
import { SearchField } from "../parts/SearchField";
import { FILTER_ALL, FILTER_MAP, filterOptions, filterPlayers, mapLabel, permissionBadge, playerListSubLine, playerListTitle } from "./playerList";
import { placeRows } from "./rowWindow";
import { useRowWindow } from "./useRowWindow";

export interface PlayerListProps {
  players: readonly ErlcPlayer[] | null;
  headshots: Record<string, string>;
  serverName: string | null;
  queue: number;
  error: string | null;
  onOpen: (player: ErlcPlayer) => void;
  map: MapData | null;
}

export const markerId = (player: Pick<ErlcPlayer, "id" | "username">): string => (player.id != null ? String(player.id) : player.username);

// A typical server's roster is drawn whole; a longer one only around the part in view, since every drawn row
// costs the page memory.
export const WHOLE_LIST_MAX = 100;

const rowKey = (player: ErlcPlayer): string => `${player.id}:${player.username}`;

interface PlayerRowProps {
  player: ErlcPlayer;
  headshot: string | undefined;
  onOpen: (player: ErlcPlayer) => void;
  // Set in a windowed list: where the row stands, and the height of the undrawn rows before it.
  index?: number;
  count?: number;
  skippedBefore?: number;
  onFocusRow?: (key: string) => void;
}

const PlayerRow = memo(function PlayerRow({ player, headshot, onOpen, index, count, skippedBefore, onFocusRow }: PlayerRowProps) {
  const badge = permissionBadge(player);
  return (
    <li
      aria-setsize={count}
      aria-posinset={index === undefined ? undefined : index + 1}
      style={skippedBefore ? { marginTop: skippedBefore } : undefined}
      onFocus={onFocusRow ? () => onFocusRow(rowKey(player)) : undefined}
    >
      <button type="button" className="tolvo-player-row" onClick={() => onOpen(player)}>
        <Avatar src={headshot} name={player.username} round />
        <span className="tolvo-player-names">
          <span className="tolvo-player-name" data-test="player-name">{player.username}</span>
          <span className="tolvo-player-team">{teamCallsignLabel(player.team, player.callsign)}</span>
        </span>
        {badge && <Badge>{badge}</Badge>}
      </button>
    </li>
  );
});

function PlayerRows({ players, headshots, onOpen }: { players: ErlcPlayer[]; headshots: Record<string, string>; onOpen: (player: ErlcPlayer) => void }) {
  const windowed = players.length > WHOLE_LIST_MAX;
  const [list, setList] = useState<HTMLUListElement | null>(null);
  // The focused row stays drawn while it has focus, wherever the list scrolls.
  const [focused, setFocused] = useState<string | null>(null);
  const shown = useRowWindow(windowed ? list : null, players.length);
  const onRowFocus = useCallback((key: string) => setFocused(key), []);
  const onBlur = (event: FocusEvent<HTMLUListElement>) => {
    if (!(event.relatedTarget instanceof Node && event.currentTarget.contains(event.relatedTarget))) setFocused(null);
  };
  const row = (player: ErlcPlayer) => <PlayerRow key={rowKey(player)} player={player} headshot={headshots[String(player.id)]} onOpen={onOpen} />;
  if (!windowed) {
    return (
      <ul className="tolvo-player-list" data-test="player-list" ref={setList}>
        {players.map(row)}
      </ul>
    );
  }
  const kept = focused === null ? null : players.findIndex((player) => rowKey(player) === focused);
  const layout = placeRows(players.length, shown.pitch, shown, kept);
  return (
    <ul className="tolvo-player-list" data-test="player-list" ref={setList} style={{ paddingBottom: layout.skippedAfter }} onBlur={onBlur}>
      {layout.rows.map(({ index, skippedBefore }) => {
        const player = players[index]!;
        return (
          <PlayerRow
            key={rowKey(player)}
            player={player}
            headshot={headshots[String(player.id)]}
            onOpen={onOpen}
            index={index}
            count={players.length}
            skippedBefore={skippedBefore}
            onFocusRow={onRowFocus}
          />
        );
      })}
    </ul>
  );
}

function PlayerMap({ players, map, onOpen }: { players: ErlcPlayer[]; map: MapData; onOpen: (player: ErlcPlayer) => void }) {
  const located = players.filter((player) => player.location);
  const markers: MapMarker[] = located.map((player) => ({
    id: markerId(player),
    label: `${player.username}, ${teamCallsignLabel(player.team, player.callsign)}`,
    point: playerPoint(player.location!),
    color: teamColour(player.team),
  }));
  const open = (id: string) => {
    const player = located.find((candidate) => markerId(candidate) === id);
    if (player) onOpen(player);
  };
  return <GameMap map={map} label={mapLabel(markers.length)} markers={markers} onMarker={open} className="tolvo-map-square" />;
}

export function PlayerList({ players, headshots, serverName, queue, error, onOpen, map }: PlayerListProps) {
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState(FILTER_ALL);
  const options = useMemo(() => filterOptions(players, map !== null), [players, map]);
  const shown = useMemo(() => (players ? filterPlayers(players, filter, search) : null), [players, filter, search]);
  const body = () => {
    if (!players || !shown) return error ? <EmptyState title="The game server is not answering" line={error} /> : <LoadingBlock height={96} />;
    if (filter === FILTER_MAP && map) return <PlayerMap players={shown} map={map} onOpen={onOpen} />;
    if (shown.length === 0) {
      return players.length > 0 ? <EmptyState title="Nobody matches" /> : <EmptyState title="No players in game" line="Players show up here when they join." />;
    }
    return <PlayerRows players={shown} headshots={headshots} onOpen={onOpen} />;
  };
  return (
    <PanelSection title={playerListTitle(players?.length ?? null)} sub={playerListSubLine(serverName, queue)} fill>
      <div className="tolvo-player-controls">
        <SearchField label="Search players" value={search} onChange={setSearch} />
        <Select label="Filter players" options={options} value={filter} onChange={setFilter} />
      </div>
      {body()}
    </PanelSection>
  );
}

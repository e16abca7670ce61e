// The player list's filters, order and texts.
import { teamLabel } from "../../../api/display";
import type { ErlcPlayer } from "../../../api/records";
import type { SelectOption } from "../../../shared/controls";

export const FILTER_ALL = "all";
export const FILTER_STAFF = "staff";
export const FILTER_MAP = "map";

export function filterOptions(players: readonly ErlcPlayer[] | null, hasMap: boolean): SelectOption[] {
  const labels = [...new Set((players ?? []).map((player) => teamLabel(player.team)).filter((label): label is string => !!label))].sort(
    (a, b) => (a < b ? -1 : a > b ? 1 : 0),
  );
  return [
    { value: FILTER_ALL, label: "Everyone" },
    { value: FILTER_STAFF, label: "Staff" },
    ...labels.map((label) => ({ value: label, label })),
    ...(hasMap ? [{ value: FILTER_MAP, label: "Map" }] : []),
  ];
}

function keptByFilter(player: ErlcPlayer, filter: string): boolean {
  if (filter === FILTER_ALL || filter === FILTER_MAP) return true;
  if (filter === FILTER_STAFF) return player.staff === true;
  return teamLabel(player.team) === filter;
}

export function filterPlayers(players: readonly ErlcPlayer[], filter: string, search: string): ErlcPlayer[] {
  const wanted = search.trim().toLowerCase();
  const found = (player: ErlcPlayer) =>
    wanted === "" || player.username.toLowerCase().includes(wanted) || (player.callsign ?? "").toLowerCase().includes(wanted);
  return players
    .filter((player) => keptByFilter(player, filter) && found(player))
    .sort((a, b) => Number(b.staff === true) - Number(a.staff === true) || a.username.localeCompare(b.username));
}

// Without a snapshot there is no count to tell.
export const playerListTitle = (count: number | null): string =>
  count === null ? "Players in game" : `${count} ${count === 1 ? "player" : "players"} in game`;

export const playerListSubLine = (serverName: string | null | undefined, queue: number): string =>
  `${serverName || "Private server"}${queue > 0 ? `, ${queue} in queue` : ""}`;

export const permissionBadge = (player: ErlcPlayer): string | null =>
  player.staff && player.permission ? player.permission.replace("Server ", "") : null;

export const mapLabel = (markers: number): string => `${markers} players on the map`;

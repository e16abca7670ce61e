// Map data from the service is admitted here, once, so drawing code can rely on its shape.
import type { MapData, MapZone } from "../../../api/records";

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const isCoordinate = (value: unknown) => typeof value === "number" && Number.isFinite(value);
const isPair = (value: unknown): value is [number, number] => Array.isArray(value) && value.length === 2 && value.every(isCoordinate);
const isHttpUrl = (value: unknown): value is string => typeof value === "string" && /^https?:\/\/\S+$/i.test(value);

function admitZone(value: unknown): MapZone | null {
  if (!isRecord(value)) return null;
  const { id, name, kind, team, color, points } = value;
  if (typeof id !== "string" || typeof name !== "string" || typeof kind !== "string") return null;
  if (!Array.isArray(points) || !points.every(isPair)) return null;
  return {
    id,
    name,
    kind,
    ...(typeof team === "string" ? { team } : {}),
    color: typeof color === "string" ? color : "#a3a3a3",
    points: points.map(([x, z]) => [x, z]),
  };
}

// Null when the data cannot be drawn at all; zones that cannot be drawn are left out.
export function admitMapData(value: unknown): MapData | null {
  if (!isRecord(value) || !isRecord(value.images) || typeof value.season !== "string") return null;
  const season = value.images[value.season];
  if (!isRecord(season) || !isHttpUrl(season.postals) || !isHttpUrl(season.blank)) return null;
  const zones = Array.isArray(value.zones) ? value.zones.map(admitZone).filter((zone): zone is MapZone => zone !== null) : [];
  return {
    images: { [value.season]: { postals: season.postals, blank: season.blank } },
    season: value.season,
    postals: value.postals === true,
    zones,
  };
}

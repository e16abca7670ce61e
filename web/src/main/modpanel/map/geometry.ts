// The game world's coordinates and the zone checks of the map and the player card.
import type { MapZone, PlayerLocation } from "../../../api/records";

export type Point = readonly [number, number];
export type Outline = readonly Point[];

export interface Frame {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const WORLD_SIZE = 5355;
export const FOCUS_VIEW = 900;

const TEAM_COLOURS: Readonly<Record<string, string>> = {
  Police: "#3b82f6",
  Sheriff: "#a16207",
  Fire: "#ef4444",
  DOT: "#f97316",
  Civilian: "#e5e5e5",
  Jail: "#737373",
};
const OTHER_TEAM_COLOUR = "#a3a3a3";

export const playerPoint = (location: Pick<PlayerLocation, "x" | "z">): Point => [location.x, location.z];

export const teamColour = (team: string | null | undefined): string =>
  (team && Object.hasOwn(TEAM_COLOURS, team) ? TEAM_COLOURS[team] : undefined) ?? OTHER_TEAM_COLOUR;

// Even-odd ray casting; points on a vertex or a horizontal edge fall where the rule puts them.
export function pointInZone(outline: Outline, [x, y]: Point): boolean {
  let inside = false;
  for (let i = 0, j = outline.length - 1; i < outline.length; j = i++) {
    const [xi, yi] = outline[i] as Point;
    const [xj, yj] = outline[j] as Point;
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

const areaOfPlay = (zones: readonly MapZone[]) => zones.filter((zone) => zone.kind === "aop");
const teamZones = (zones: readonly MapZone[], team: string | null | undefined) =>
  zones.filter((zone) => zone.kind === "team" && team != null && zone.team === team);
const outside = (zones: readonly MapZone[], point: Point) => zones.length > 0 && !zones.some((zone) => pointInZone(zone.points, point));

export function zoneStatus(zones: readonly MapZone[], team: string | null | undefined, point: Point): string | null {
  const containing = zones.filter((zone) => pointInZone(zone.points, point));
  const texts: string[] = [];
  if (outside(areaOfPlay(zones), point)) texts.push("Outside the Area of Play");
  if (outside(teamZones(zones, team), point)) texts.push("Outside their jurisdiction");
  if (containing.some((zone) => zone.kind === "safe")) texts.push("In a safe zone");
  for (const zone of containing) if (zone.kind !== "safe") texts.push(`In ${zone.name}`);
  return texts.length > 0 ? texts.join(", ") : null;
}

const distance = ([ax, ay]: Point, [bx, by]: Point) => Math.hypot(ax - bx, ay - by);

function projectOnSegment(point: Point, start: Point, end: Point): Point {
  const dx = end[0] - start[0];
  const dy = end[1] - start[1];
  const lengthSquared = dx * dx + dy * dy;
  if (lengthSquared === 0) return start;
  const t = Math.min(1, Math.max(0, ((point[0] - start[0]) * dx + (point[1] - start[1]) * dy) / lengthSquared));
  return [start[0] + t * dx, start[1] + t * dy];
}

// The first of the nearest candidates wins a tie.
function nearest(candidates: readonly Point[], point: Point): Point | null {
  let best: Point | null = null;
  let bestDistance = Infinity;
  for (const candidate of candidates) {
    const d = distance(candidate, point);
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

export function nearestOutlinePoint(outline: Outline, point: Point): Point {
  const projections = outline.map((start, k) => projectOnSegment(point, start, outline[(k + 1) % outline.length] as Point));
  return nearest(projections, point) ?? point;
}

// A frame around the player that also takes in the nearest edge of a zone they have left.
export function zoneFrame(zones: readonly MapZone[], team: string | null | undefined, point: Point, size = FOCUS_VIEW): Frame | null {
  const aop = areaOfPlay(zones);
  const own = teamZones(zones, team);
  const candidates = [...(outside(aop, point) ? aop : []), ...(outside(own, point) ? own : [])];
  const border = nearest(
    candidates.map((zone) => nearestOutlinePoint(zone.points, point)),
    point,
  );
  if (!border) return null;
  const half = size / 2;
  const quarter = size / 4;
  const x = Math.min(point[0] - half, border[0] - quarter);
  const y = Math.min(point[1] - half, border[1] - quarter);
  return {
    x,
    y,
    width: Math.max(point[0] + half, border[0] + quarter) - x,
    height: Math.max(point[1] + half, border[1] + quarter) - y,
  };
}

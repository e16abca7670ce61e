import { describe, expect, it } from "vitest";
import type { MapZone } from "../../../api/records";
import { nearestOutlinePoint, pointInZone, teamColour, zoneFrame, zoneStatus, type Point } from "./geometry";
import { admitMapData } from "./mapData";
import { markerRadius, mapView, resizedImageUrl, seasonImage } from "./mapView";

const square = (x: number, y: number, size: number): [number, number][] => [
  [x, y],
  [x + size, y],
  [x + size, y + size],
  [x, y + size],
];
const zone = (id: string, kind: string, points: [number, number][], extra: Partial<MapZone> = {}): MapZone => ({
  id,
  name: id,
  kind,
  color: "#fff",
  points,
  ...extra,
});

describe("pointInZone", () => {
  const box = square(0, 0, 100);
  it.each<[string, Point, boolean]>([
    ["inside", [50, 50], true],
    ["outside", [150, 50], false],
    ["the top-left vertex", [0, 0], true],
    ["the bottom-right vertex", [100, 100], false],
    ["the top horizontal edge", [50, 0], true],
    ["the bottom horizontal edge", [50, 100], false],
    ["the left edge", [0, 50], true],
    ["the right edge", [100, 50], false],
  ])("classifies a point at %s by the ray rule, without a tolerance", (_, point, inside) => {
    expect(pointInZone(box, point)).toBe(inside);
  });

  it("follows the even-odd rule in a concave outline and is false for an empty one", () => {
    const u: [number, number][] = [[0, 0], [30, 0], [30, 70], [70, 70], [70, 0], [100, 0], [100, 100], [0, 100]];
    expect(pointInZone(u, [50, 30])).toBe(false);
    expect(pointInZone(u, [50, 90])).toBe(true);
    expect(pointInZone([], [0, 0])).toBe(false);
  });
});

describe("zoneStatus", () => {
  const aop = zone("County", "aop", square(0, 0, 1000));
  const police = zone("City", "team", square(0, 0, 400), { team: "Police" });
  const safe = zone("Hospital", "safe", square(100, 100, 50));
  const park = zone("Park", "area", square(100, 100, 80));

  it.each<[string, MapZone[], string | null, Point, string | null]>([
    ["in the area of play and the team zone", [aop, police], "Police", [50, 50], "In County, In City"],
    ["outside both", [aop, police], "Police", [2000, 2000], "Outside the Area of Play, Outside their jurisdiction"],
    ["outside the jurisdiction only", [aop, police], "Police", [800, 800], "Outside their jurisdiction, In County"],
    ["without any area of play", [police], "Police", [50, 50], "In City"],
    ["for a team without zones", [aop, police], "Fire", [800, 800], "In County"],
    ["for a team name in another case", [aop, police], "police", [800, 800], "In County"],
    ["in a safe zone and a named zone", [safe, park], null, [120, 120], "In a safe zone, In Park"],
    ["outside everything without rules", [park], null, [5000, 5000], null],
  ])("reads %s", (_, zones, team, point, text) => {
    expect(zoneStatus(zones, team, point)).toBe(text);
  });
});

describe("nearestOutlinePoint", () => {
  it.each<[string, [number, number][], Point, Point]>([
    ["projects onto the nearest edge", square(0, 0, 100), [50, -20], [50, 0]],
    ["clamps to a corner", square(0, 0, 100), [120, 130], [100, 100]],
    ["uses the closing edge", square(0, 0, 100), [-10, 50], [0, 50]],
    ["takes the first on a tie", square(0, 0, 100), [50, 50], [50, 0]],
    ["handles a zero-length edge", [[5, 5], [5, 5]], [9, 8], [5, 5]],
    ["gives the point itself for an empty outline", [], [7, 7], [7, 7]],
  ])("%s", (_, outline, point, expected) => {
    expect(nearestOutlinePoint(outline, point)).toEqual(expected);
  });
});

describe("zoneFrame", () => {
  const aop = zone("County", "aop", square(0, 0, 1000));
  const police = zone("City", "team", square(3000, 0, 1000), { team: "Police" });

  it("frames the player and the nearer of the left zones' edges", () => {
    const frame = zoneFrame([aop, police], "Police", [1500, 500]);
    // The area of play's edge at (1000, 500) is nearer than the team zone's at (3000, 500).
    expect(frame).toEqual({ x: 775, y: 50, width: 1175, height: 900 });
  });

  it("gives no frame inside every zone, or without zones to leave", () => {
    expect(zoneFrame([aop], "Police", [500, 500])).toBeNull();
    expect(zoneFrame([], "Police", [500, 500])).toBeNull();
  });

  it("takes a team zone only when the player is outside it", () => {
    expect(zoneFrame([aop, police], "Police", [3500, 500])).toEqual({ x: 775, y: 50, width: 3175, height: 900 });
  });
});

describe("the map view", () => {
  it("sizes markers to one sixtieth of the view, more when focused", () => {
    const world = mapView(null, null);
    expect(markerRadius(world, false)).toBeCloseTo(89.25);
    const card = mapView(null, [100, 100]);
    expect(card.box).toEqual({ x: -350, y: -350, width: 900, height: 900 });
    expect([markerRadius(card, false), markerRadius(card, true)]).toEqual([15, 24]);
    expect(mapView({ x: 0, y: 0, width: 1800, height: 900 }, [1, 1]).fit).toBe("meet");
  });

  it("colours markers by the exact team name", () => {
    expect([teamColour("Police"), teamColour("police"), teamColour(null), teamColour("toString")]).toEqual([
      "#3b82f6",
      "#a3a3a3",
      "#a3a3a3",
      "#a3a3a3",
    ]);
  });

  it("shows the season's blank or postal image through the site's image endpoint", () => {
    const map = admitMapData({ images: { winter: { postals: "https://img/p.png", blank: "https://img/b.png" } }, season: "winter", postals: false, zones: [] });
    expect(map && seasonImage(map)).toBe("https://img/b.png");
    expect(map && seasonImage({ ...map, postals: true })).toBe("https://img/p.png");
    expect(resizedImageUrl("https://img/b.png?x=1")).toMatch(/\/_next\/image\?url=https%3A%2F%2Fimg%2Fb.png%3Fx%3D1&w=2048&q=80$/);
  });
});

describe("admitMapData", () => {
  const images = { summer: { postals: "https://a/p.png", blank: "https://a/b.png" } };
  it.each([
    ["no object", null],
    ["a season without images", { images, season: "winter", postals: true, zones: [] }],
    ["an image that is not a web link", { images: { summer: { postals: "javascript:x", blank: "https://a/b.png" } }, season: "summer", zones: [] }],
  ])("refuses %s", (_, value) => {
    expect(admitMapData(value)).toBeNull();
  });

  it("keeps only zones it can draw", () => {
    const map = admitMapData({
      images,
      season: "summer",
      postals: "yes",
      zones: [
        { id: "a", name: "A", kind: "aop", color: "red", points: [[0, 0], [1, 0], [1, 1]] },
        { id: "b", name: "B", kind: "aop", points: [[0, 0, 3]] },
        { id: "c", name: "C", kind: "aop", points: [[0, Number.NaN]] },
        { id: "d", kind: "aop", points: [] },
        "zone",
      ],
    });
    expect(map?.postals).toBe(false);
    expect(map?.zones.map((z) => z.id)).toEqual(["a"]);
  });
});

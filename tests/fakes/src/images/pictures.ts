// The fake's pictures, drawn at start instead of downloaded: a portrait for avatars, headshots and icons
// (its colour follows the address, so two people never look alike), and a town map for the game map.
import { encodePng, type Picture } from "./png.ts";

type Rgb = readonly [number, number, number];

export const PORTRAIT_SIZE = 96;
export const MAP_SIZE = 512;

function canvas(width: number, height: number, paint: (x: number, y: number) => Rgb): Picture {
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 4;
      rgba.set(paint(x, y), at);
      rgba[at + 3] = 255;
    }
  }
  return { width, height, rgba };
}

function hueOf(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619);
  return (hash >>> 0) % 360;
}

// Saturation and lightness fixed at a mid tone that white shapes stand out on.
function colourOfHue(hue: number): Rgb {
  const chroma = 0.5;
  const h = hue / 60;
  const second = chroma * (1 - Math.abs((h % 2) - 1));
  const [r, g, b] = h < 1 ? [chroma, second, 0] : h < 2 ? [second, chroma, 0] : h < 3 ? [0, chroma, second]
    : h < 4 ? [0, second, chroma] : h < 5 ? [second, 0, chroma] : [chroma, 0, second];
  const base = 0.2;
  return [r, g, b].map((channel) => Math.round((channel + base) * 255)) as unknown as Rgb;
}

const portraits = new Map<string, Buffer>();
let map: Buffer | null = null;

/** A head and shoulders on a background whose colour follows `seed`. */
export function portraitPng(seed: string): Buffer {
  const hue = hueOf(seed);
  let png = portraits.get(String(hue));
  if (png) return png;
  const background = colourOfHue(hue);
  const figure: Rgb = [245, 245, 245];
  const size = PORTRAIT_SIZE;
  png = encodePng(canvas(size, size, (x, y) => {
    const head = (x - size / 2) ** 2 + (y - size * 0.4) ** 2 <= (size * 0.19) ** 2;
    const shoulders = ((x - size / 2) / (size * 0.36)) ** 2 + ((y - size) / (size * 0.34)) ** 2 <= 1;
    return head || shoulders ? figure : background;
  }));
  portraits.set(String(hue), png);
  return png;
}

/** Green land, a river across it and a grid of roads. */
export function mapPng(): Buffer {
  map ??= encodePng(canvas(MAP_SIZE, MAP_SIZE, (x, y) => {
    if (Math.abs(y - (0.6 * x + 80)) < 14) return [58, 110, 170];
    if (x % 64 < 3 || y % 64 < 3) return [200, 200, 190];
    return (Math.floor(x / 64) + Math.floor(y / 64)) % 3 === 0 ? [96, 138, 78] : [86, 125, 70];
  }));
  return map;
}

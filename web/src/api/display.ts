// Derived values and texts of the service's records.
import { discordCdnOrigin } from "../config/build";
import { cachedImageUrl } from "../shared/imageCache";
import type { PlayerLocation, ServerInfo, Shift } from "./records";

const isLaw = (lower: string) => lower === "police" || lower === "sheriff";

export function teamLabel(team: string | null | undefined): string | undefined {
  const trimmed = team?.trim() ?? "";
  if (trimmed === "") return undefined;
  return isLaw(trimmed.toLowerCase()) ? "Law Enforcement" : trimmed;
}

export function teamCallsignLabel(team: string | null | undefined, callsign: string | null | undefined): string {
  const lower = team?.trim().toLowerCase() ?? "";
  let label = teamLabel(team) ?? "No team";
  if (lower === "police") label += " (P)";
  else if (lower === "sheriff") label += " (S)";
  const sign = callsign?.trim() ?? "";
  return sign === "" ? label : `${label} - ${sign}`;
}

export function locationLabel(location: PlayerLocation | null | undefined): string | undefined {
  const postal = location?.postal;
  const street = location?.street;
  if (postal && street) return `${postal}, ${street}`;
  if (street) return street;
  if (postal) return `Postal ${postal}`;
  return undefined;
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

export function formatClock(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}:${twoDigits(m)}:${twoDigits(s % 60)}` : `${m}:${twoDigits(s % 60)}`;
}

export function formatHours(seconds: number): string {
  const totalMinutes = Math.floor(Math.max(0, seconds) / 60);
  const h = Math.floor(totalMinutes / 60);
  const m = totalMinutes % 60;
  if (h === 0) return `${m}m`;
  return m === 0 ? `${h}h` : `${h}h ${m}m`;
}

export function shiftElapsed(shift: Shift | null | undefined, nowMs: number): number {
  if (!shift) return 0;
  if (shift.onBreak) return shift.durationSeconds;
  return Math.max(0, Math.floor(nowMs / 1000) - shift.startedAt - shift.breakSeconds + shift.addedSeconds - shift.removedSeconds);
}

export type PunishmentTone = "bad" | "warn" | "neutral";

export function punishmentTone(type: string): PunishmentTone {
  const lower = type.toLowerCase();
  if (["ban", "bolo", "blacklist", "terminat"].some((word) => lower.includes(word))) return "bad";
  if (["kick", "warn", "strike"].some((word) => lower.includes(word))) return "warn";
  return "neutral";
}

export const TONE_CLASSES: Readonly<Record<PunishmentTone, string>> = {
  bad: "tolvo-tone-bad",
  warn: "tolvo-tone-warn",
  neutral: "tolvo-tone-neutral",
};

const imageExtension = (hash: string) => (hash.startsWith("a_") ? "gif" : "png");

export function serverIconUrl(server: Pick<ServerInfo, "id" | "icon">, size = 128): string | undefined {
  if (!server.icon) return undefined;
  return `${discordCdnOrigin}/icons/${server.id}/${server.icon}.${imageExtension(server.icon)}?size=${size}`;
}

export const serverIconImage = (server: Pick<ServerInfo, "id" | "icon">, size = 128): string | undefined =>
  cachedImageUrl(serverIconUrl(server, size));

export function userAvatarImage(user: { id: string; avatar: string | null | undefined }, size = 64): string | undefined {
  if (!user.avatar) return undefined;
  return cachedImageUrl(`${discordCdnOrigin}/avatars/${user.id}/${user.avatar}.${imageExtension(user.avatar)}?size=${size}`);
}

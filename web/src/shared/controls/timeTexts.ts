// Texts of relative time.

export function formatAgo(instantSeconds: number, nowMs: number): string {
  const d = Math.max(0, Math.floor(nowMs / 1000 - instantSeconds));
  if (d < 60) return "just now";
  if (d < 3600) return `${Math.floor(d / 60)}m ago`;
  if (d < 86400) return `${Math.floor(d / 3600)}h ago`;
  if (d < 604800) return `${Math.floor(d / 86400)}d ago`;
  return `${Math.floor(d / 604800)}w ago`;
}

const DAY_MS = 86_400_000;
const counted = (count: number, unit: string) => `${count} ${unit}${count === 1 ? "" : "s"}`;

export function formatAccountAge(date: string | null | undefined, nowMs: number): string | undefined {
  if (!date) return undefined;
  const at = Date.parse(date);
  if (Number.isNaN(at)) return undefined;
  const days = Math.trunc((nowMs - at) / DAY_MS);
  if (days < 0) return undefined;
  if (days === 0) return "today";
  if (days < 45) return counted(days, "day");
  const months = Math.floor(days / 30.44);
  if (months < 24) return counted(months, "month");
  return counted(Math.floor(days / 365.25), "year");
}

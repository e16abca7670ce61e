// The toast stack as plain data: merging, the cap, and where each card stands.

export type ToastKind = "done" | "prompt" | "error" | "modcall" | "emergency";

export interface ToastAction {
  label: string;
  run: () => void;
}

export interface Toast {
  kind?: ToastKind;
  title: string;
  meta?: string;
  body?: string;
  source?: string;
  action?: ToastAction;
  team?: string;
}

export interface ToastEntry extends Toast {
  id: number;
  key: string;
  count: number;
}

export const TOAST_LIFETIMES: Readonly<Record<ToastKind, number>> = Object.freeze({
  done: 4_500,
  prompt: 12_000,
  error: 7_000,
  modcall: 12_000,
  emergency: 15_000,
});

export const STACK_LIMITS = Object.freeze({
  kept: 30,
  shownCollapsed: 3,
  shownExpanded: 6,
  peek: 5,
  scaleStep: 0.06,
  gap: 8,
  assumedHeight: 56,
  leastRemaining: 1_200,
  roomAbove: 44,
});

export const toastKind = (toast: Pick<Toast, "kind">): ToastKind => toast.kind ?? "done";
export const mergeKey = (toast: Toast): string => `${toastKind(toast)}|${toast.meta ?? ""}|${toast.title}`;
export const lifetimeOf = (toast: Toast): number => TOAST_LIFETIMES[toastKind(toast)] ?? TOAST_LIFETIMES.done;

const EMERGENCY_TONES = new Set(["police", "sheriff", "fire", "dot", "jail"]);
export function emergencyTone(team: string | undefined): string {
  const lower = team?.toLowerCase() ?? "";
  return EMERGENCY_TONES.has(lower) ? lower : "civilian";
}

export const countBadge = (count: number): string => (count > 99 ? "99+" : String(count));

// Only the fields a toast carries overwrite the old entry's.
function overlay(old: ToastEntry, toast: Toast): ToastEntry {
  const next: ToastEntry = { ...old, count: old.count + 1 };
  for (const [field, value] of Object.entries(toast) as [keyof Toast, unknown][]) {
    if (value !== undefined) (next as unknown as Record<string, unknown>)[field] = value;
  }
  return next;
}

export interface PushResult {
  entries: ToastEntry[];
  /** The entry whose timer (re)starts. */
  id: number;
  /** Entries pushed past the cap; their timers must stop. */
  dropped: number[];
}

export function pushToast(entries: readonly ToastEntry[], toast: Toast, nextId: number): PushResult {
  const key = mergeKey(toast);
  const existing = entries.find((entry) => entry.key === key);
  if (existing) {
    return { entries: [overlay(existing, toast), ...entries.filter((entry) => entry !== existing)], id: existing.id, dropped: [] };
  }
  const all = [{ ...toast, id: nextId, key, count: 1 }, ...entries];
  return {
    entries: all.slice(0, STACK_LIMITS.kept),
    id: nextId,
    dropped: all.slice(STACK_LIMITS.kept).map((entry) => entry.id),
  };
}

export interface CardPlace {
  id: number;
  y: number;
  scale: number;
  opacity: number;
  depth: number;
  interactive: boolean;
  /** Cards behind the front one are cut to its height. */
  clipHeight: number | null;
}

export interface StackLayout {
  places: CardPlace[];
  regionHeight: number;
  /** Offset of the summary row above the region's bottom, or null without one. */
  summaryAt: number | null;
  summaryText: string | null;
}

export function stackLayout(entries: readonly ToastEntry[], heights: ReadonlyMap<number, number>, expanded: boolean): StackLayout {
  const height = (entry: ToastEntry) => heights.get(entry.id) ?? STACK_LIMITS.assumedHeight;
  const n = entries.length;
  if (n === 0) return { places: [], regionHeight: 0, summaryAt: null, summaryText: null };
  if (!expanded) {
    const front = height(entries[0] as ToastEntry);
    const places = entries.map((entry, i) => ({
      id: entry.id,
      y: -STACK_LIMITS.peek * Math.min(i, STACK_LIMITS.shownCollapsed - 1),
      scale: 1 - STACK_LIMITS.scaleStep * Math.min(i, STACK_LIMITS.shownCollapsed - 1),
      opacity: i < STACK_LIMITS.shownCollapsed ? 1 : 0,
      depth: i,
      interactive: i === 0,
      clipHeight: i === 0 ? null : front,
    }));
    return { places, regionHeight: front + STACK_LIMITS.peek * (Math.min(n, STACK_LIMITS.shownCollapsed) - 1), summaryAt: null, summaryText: null };
  }
  const shown = Math.min(n, STACK_LIMITS.shownExpanded);
  let offset = 0;
  let stackHeight = 0;
  const places = entries.map((entry, i) => {
    const visible = i < shown;
    const place = { id: entry.id, y: -offset, scale: 1, opacity: visible ? 1 : 0, depth: 0, interactive: visible, clipHeight: null };
    if (visible) {
      stackHeight = offset + height(entry);
      offset = stackHeight + STACK_LIMITS.gap;
    }
    return place;
  });
  const summaryText = n > 1 ? (shown < n ? `Newest ${shown} of ${n}` : `${n} notifications`) : null;
  return {
    places,
    regionHeight: stackHeight + STACK_LIMITS.roomAbove,
    summaryAt: summaryText === null ? null : stackHeight + 10,
    summaryText,
  };
}

// The choices of "Hide result after". A stored value the list lacks (the back end clamps into 1.5 s..30 s,
// and the file may hold any of those) is offered under its own length, so the form never claims "Never"
// for an overlay that does hide.
import type { SelectOption } from "../../shared/controls";

export const DISMISS_OPTIONS: readonly SelectOption[] = [
  { value: "0", label: "Never" },
  { value: "3000", label: "3 seconds" },
  { value: "6000", label: "6 seconds" },
  { value: "10000", label: "10 seconds" },
  { value: "30000", label: "30 seconds" },
];

const secondsText = (ms: number) => `${Number((ms / 1000).toFixed(3))} seconds`;

export function dismissOptions(storedMs: number): readonly SelectOption[] {
  const value = String(storedMs);
  if (!Number.isFinite(storedMs) || storedMs <= 0 || DISMISS_OPTIONS.some((option) => option.value === value)) return DISMISS_OPTIONS;
  const own = { value, label: secondsText(storedMs) };
  return [...DISMISS_OPTIONS, own].sort((a, b) => Number(a.value) - Number(b.value));
}

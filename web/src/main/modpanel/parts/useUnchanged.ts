// Keeps the value already shown while a newer one has the same content, so a poll that brings nothing new
// redraws nothing (every poll parses a fresh object).
import { useState } from "react";

interface Kept<T> {
  shown: T;
  text: string | undefined;
  seen: T;
}

export function useUnchanged<T>(value: T): T {
  const [kept, setKept] = useState<Kept<T>>(() => ({ shown: value, text: JSON.stringify(value), seen: value }));
  if (kept.seen === value) return kept.shown;
  // A new value adjusts the state during render, the documented way to follow a prop without an effect.
  const text = JSON.stringify(value);
  const next = { shown: text === kept.text ? kept.shown : value, text, seen: value };
  setKept(next);
  return next.shown;
}

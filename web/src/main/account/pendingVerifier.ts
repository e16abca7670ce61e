// The verifier of the sign-in in progress, kept across a reload for ten minutes.

export const VERIFIER_KEY = "tolvo.signIn.verifier";
export const VERIFIER_TTL_MS = 600_000;

export function readPendingVerifier(now: number = Date.now()): string | null {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(VERIFIER_KEY) ?? "null");
    if (typeof parsed !== "object" || parsed === null || !("value" in parsed) || !("at" in parsed)) return null;
    const { value, at } = parsed;
    if (typeof value !== "string" || typeof at !== "number") return null;
    return now - at < VERIFIER_TTL_MS ? value : null;
  } catch {
    return null;
  }
}

export function writePendingVerifier(value: string | null, now: number = Date.now()): void {
  try {
    if (value === null) localStorage.removeItem(VERIFIER_KEY);
    else localStorage.setItem(VERIFIER_KEY, JSON.stringify({ value, at: now }));
  } catch {
    // the returning ticket then takes the "took too long" road
  }
}

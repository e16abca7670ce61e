// What boot screen and update banner share: the install's progress arithmetic, the signature check and
// the time limit on the update check.
import type { DownloadEvent } from "../../shared/nativeRecords";

export const UPDATE_CHECK_CAP_MS = 6_000;
export const STREAM_WAIT_MS = 5_000;
export const MIN_BOOT_MS = 900;
export const SWITCH_SETTLE_MS = 500;
export const SWITCH_MAX_MS = 3_500;
export const UPDATE_POLL_MS = 900_000;
export const FOCUS_RECHECK_MS = 120_000;

export type InstallProgress = { kind: "downloading"; percent: number | null } | { kind: "installing" };

// Follows one install's progress channel; `total` is what the "started" message announced.
export function progressTracker(onProgress: (progress: InstallProgress) => void): (event: DownloadEvent) => void {
  let total: number | null = null;
  return (event) => {
    switch (event.event) {
      case "started":
        total = typeof event.total === "number" ? event.total : null;
        return;
      case "progress":
        onProgress({
          kind: "downloading",
          percent: total !== null && total > 0 ? Math.min(100, Math.round((event.downloaded / total) * 100)) : null,
        });
        return;
      case "installing":
        onProgress({ kind: "installing" });
    }
  };
}

export const isSignatureRejection = (failure: unknown): boolean => String(failure).includes("E_UPDATE_SIGNATURE");

export function withTimeout<T, F>(promise: Promise<T>, ms: number, fallback: F): Promise<T | F> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => resolve(fallback), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

// The update check at start: a failure or a time-out reads as no update.
export const checkWithinCap = (check: () => Promise<string | null>): Promise<string | null> =>
  withTimeout(
    check().catch(() => null),
    UPDATE_CHECK_CAP_MS,
    null,
  );

/**
 * An install whose back end found no update at install time answers null instead of restarting.
 * It reads as "no update".
 */
export const installFoundNothing = (reply: unknown): boolean => reply === null || reply === undefined;

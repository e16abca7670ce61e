// Keeps checking for updates while the application runs and installs one at once, in a card at the bottom right.
import { RefreshCw } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Button } from "../../shared/controls";
import { NativeCommands } from "../../shared/nativeCommands";
import { startPolling } from "../../shared/polling";
import { onWindowFocusChange } from "../../shared/windowFocus";
import { openDownloadPage } from "./BootScreen";
import { bannerText, downloadButtonText, progressPercent, type BannerState } from "./bootTexts";
import { FOCUS_RECHECK_MS, UPDATE_POLL_MS, isSignatureRejection, progressTracker } from "./updateFlow";

export function UpdateBanner() {
  const [state, setState] = useState<BannerState>({ kind: "ready" });
  const [version, setVersion] = useState<string | null>(null);
  const busy = useRef(false);
  const refused = useRef(false);
  const [mountedAt] = useState(() => performance.now());
  const lastCheck = useRef(mountedAt);

  const install = useCallback(() => {
    if (busy.current || refused.current) return;
    busy.current = true;
    setState({ kind: "downloading", percent: null });
    NativeCommands.installUpdate(progressTracker(setState)).then(
      // Back without a restart: there was nothing to install after all, so the card goes.
      () => {
        busy.current = false;
        setVersion(null);
        setState({ kind: "ready" });
      },
      (failure: unknown) => {
        busy.current = false;
        refused.current = isSignatureRejection(failure);
        setState({ kind: refused.current ? "rejected" : "failed" });
      },
    );
  }, []);

  const check = useCallback(() => {
    lastCheck.current = performance.now();
    NativeCommands.checkUpdate().then(
      (found) => {
        if (!found) return;
        setVersion(found);
        install();
      },
      () => undefined,
    );
  }, [install]);

  useEffect(() => {
    // A required update is checked for whatever the window's state; the boot screen made the first check.
    const stopPolling = startPolling(check, UPDATE_POLL_MS, { while: "always", atStart: false });
    const recheck = () => {
      if (document.visibilityState === "visible" && performance.now() - lastCheck.current >= FOCUS_RECHECK_MS) check();
    };
    const stopFocus = onWindowFocusChange((focused) => focused && recheck());
    document.addEventListener("visibilitychange", recheck);
    return () => {
      stopPolling();
      stopFocus();
      document.removeEventListener("visibilitychange", recheck);
    };
  }, [check]);

  const running = state.kind === "downloading" || state.kind === "installing";
  const percent = progressPercent(state);
  return (
    <AnimatePresence>
      {version !== null && (
        <motion.section
          key="update"
          className="tolvo-update-card"
          role="status"
          aria-live="polite"
          aria-label="Update required"
          initial={{ opacity: 0, y: 16, scale: 0.97 }}
          animate={{ opacity: 1, y: 0, scale: 1, transition: { type: "spring", stiffness: 420, damping: 34 } }}
          exit={{ opacity: 0, y: 12, scale: 0.97, transition: { duration: 0.16 } }}
        >
          <div className="tolvo-update-head">
            <div className="tolvo-update-tile">
              <RefreshCw size={16} aria-hidden className={running ? "tolvo-spin" : undefined} />
            </div>
            <div className="tolvo-update-names">
              <div className="tolvo-update-caption">Update required</div>
              <div className="tolvo-update-version" data-test="update-version">Tolvo Dunmo {version}</div>
            </div>
          </div>
          <p className="tolvo-update-text" data-test="update-text">{bannerText(state)}</p>
          {running ? (
            <div
              className="tolvo-update-bar"
              role="progressbar"
              aria-label="Update download"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent ?? undefined}
            >
              <motion.div className="tolvo-update-fill" initial={false} animate={{ width: `${percent ?? 8}%` }} transition={{ duration: 0.2 }} />
            </div>
          ) : (
            <div className="tolvo-update-buttons">
              {state.kind === "ready" && (
                <Button size="sm" onClick={install}>
                  Restart to update
                </Button>
              )}
              {state.kind === "failed" && (
                <Button size="sm" onClick={install}>
                  Try again
                </Button>
              )}
              {state.kind === "rejected" && (
                <Button size="sm" onClick={openDownloadPage}>
                  {downloadButtonText()}
                </Button>
              )}
            </div>
          )}
        </motion.section>
      )}
    </AnimatePresence>
  );
}

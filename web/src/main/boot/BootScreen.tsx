// Covers the main window until the page is ready: installs a waiting update first, then waits for the
// selected server's live stream; later it covers server switches briefly.
import { AnimatePresence, motion, useReducedMotion } from "motion/react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { webOrigin } from "../../config/build";
import { Button } from "../../shared/controls";
import { NativeCommands } from "../../shared/nativeCommands";
import { openUrl } from "../../shared/opener";
import { useAccount } from "../account/AccountProvider";
import { useLiveFeedStatus } from "../live/LiveFeedProvider";
import { serverLabel } from "../account/servers";
import { TitleBar } from "../titlebar/TitleBar";
import { bootStatusText, downloadButtonText, progressPercent, type BootState } from "./bootTexts";
import { ProgressTrack } from "./ProgressTrack";
import { MIN_BOOT_MS, STREAM_WAIT_MS, SWITCH_MAX_MS, SWITCH_SETTLE_MS, checkWithinCap, isSignatureRejection, progressTracker } from "./updateFlow";

export const DOWNLOAD_PAGE_URL = `${webOrigin.replace(/\/+$/, "")}/download`;

export const openDownloadPage = (): void => void openUrl(DOWNLOAD_PAGE_URL).catch(() => undefined);

export function BootScreen({ children }: { children: ReactNode }) {
  const account = useAccount();
  const live = useLiveFeedStatus();
  const reduceMotion = useReducedMotion() ?? false;
  const [state, setState] = useState<BootState>({ kind: "checking" });
  const [waitedOut, setWaitedOut] = useState(false);
  const [booted, setBooted] = useState(false);
  const [revealedServer, setRevealedServer] = useState<string | null>(null);
  const [installFailed, setInstallFailed] = useState(false);
  const [mountedAt] = useState(() => performance.now());
  const checkStartedAt = useRef(mountedAt);
  const mounted = useRef(true);

  const target = account.status === "signedIn" ? (account.server?.id ?? null) : null;
  const switching = booted && target !== null && target !== revealedServer;

  const install = useCallback(() => {
    setState({ kind: "downloading", percent: null });
    NativeCommands.installUpdate(progressTracker((progress) => mounted.current && setState(progress))).then(
      // Coming back at all means nothing was installed: the back end found no update after all.
      () => mounted.current && setState({ kind: "loading" }),
      (failure: unknown) => {
        if (!mounted.current) return;
        setInstallFailed(true);
        setState({ kind: "failed", rejected: isSignatureRejection(failure) });
      },
    );
  }, []);

  useEffect(() => {
    let cancelled = false;
    mounted.current = true;
    checkStartedAt.current = performance.now();
    void checkWithinCap(NativeCommands.checkUpdate).then((version) => {
      if (cancelled) return;
      if (version) install();
      else setState({ kind: "loading" });
    });
    return () => {
      cancelled = true;
      mounted.current = false;
    };
  }, [install]);

  useEffect(() => {
    if (state.kind !== "loading") return;
    const timer = setTimeout(() => setWaitedOut(true), STREAM_WAIT_MS);
    return () => clearTimeout(timer);
  }, [state.kind]);

  const ready = state.kind === "loading" && (!live.expected || live.connected || waitedOut);
  useEffect(() => {
    if (!ready || booted) return;
    const remaining = Math.max(0, MIN_BOOT_MS - (performance.now() - checkStartedAt.current));
    const timer = setTimeout(() => {
      setBooted(true);
      setRevealedServer(target);
    }, remaining);
    return () => clearTimeout(timer);
  }, [ready, booted, target]);

  useEffect(() => {
    if (!switching) return;
    const timer = setTimeout(() => setRevealedServer(target), SWITCH_MAX_MS);
    return () => clearTimeout(timer);
  }, [switching, target]);

  useEffect(() => {
    if (!switching || !live.connected) return;
    const timer = setTimeout(() => setRevealedServer(target), SWITCH_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [switching, target, live.connected]);

  const serverName = target !== null && account.server ? serverLabel(account.server) : null;
  const text = bootStatusText(state, { switching, serverName });
  const failed = state.kind === "failed" ? state : null;
  const percent = switching ? null : progressPercent(state);

  return (
    <>
      {!installFailed && children}
      <AnimatePresence>
        {(!booted || switching) && (
          <motion.div
            key="boot-cover"
            className="tolvo-boot-cover"
            data-test="boot-cover"
            role="status"
            aria-live="polite"
            aria-label={text}
            initial={booted ? { opacity: 0 } : false}
            animate={{ opacity: 1, transition: { duration: reduceMotion ? 0 : 0.18 } }}
            exit={{ opacity: 0, transition: { duration: reduceMotion ? 0 : 0.28, ease: [0.4, 0, 1, 1] } }}
          >
            <TitleBar bare />
            <div className="tolvo-boot-body">
              <motion.img
                className="tolvo-boot-icon"
                data-test="boot-icon"
                src="/icon.png"
                alt=""
                draggable={false}
                initial={reduceMotion ? false : { opacity: 0 }}
                animate={reduceMotion ? { opacity: 1 } : { opacity: 1, scale: [1, 1.04, 1] }}
                transition={reduceMotion ? { duration: 0 } : { opacity: { duration: 0.4 }, scale: { duration: 2.4, ease: "easeInOut", repeat: Infinity } }}
              />
              <div className="tolvo-boot-name">Tolvo Dunmo</div>
              <ProgressTrack percent={percent} empty={failed !== null} still={reduceMotion} />
              <p className="tolvo-boot-text" data-test="boot-text">{text}</p>
              {failed && (
                <div className="tolvo-boot-buttons">
                  <Button size="sm" className="tolvo-round" variant={failed.rejected ? "default" : "ghost"} onClick={openDownloadPage}>
                    {downloadButtonText()}
                  </Button>
                  {!failed.rejected && (
                    <Button size="sm" className="tolvo-round" onClick={install}>
                      Try again
                    </Button>
                  )}
                </div>
              )}
            </div>
          </motion.div>
        )}
      </AnimatePresence>
    </>
  );
}

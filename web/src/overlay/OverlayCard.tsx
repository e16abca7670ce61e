// The floating card shown over the game at each capture: progress, error or the read player, with the
// two side panels beside it.
import { emitTo, getCurrentWindow } from "@shell";
import { AnimatePresence, motion } from "motion/react";
import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import { OPEN_PLAYER_EVENT } from "../shared/pageEvents";
import { api } from "../api/api";
import type { ServerInfo } from "../api/records";
import { currentSession } from "../api/sessionStore";
import { useCachedResource } from "../api/useCachedResource";
import { useHeadshots } from "../api/useHeadshots";
import { usePlayerRecord } from "../api/usePlayerRecord";
import { NativeCommands } from "../shared/nativeCommands";
import { sidePanel, useMotionSafeVariants } from "../styles/motion";
import { CandidateSummary } from "./CandidateSummary";
import { ErrorView, LoadingView } from "./CardBodies";
import { CardHeader } from "./CardHeader";
import {
  CLOSED_PANELS,
  cardKeyAction,
  discordStatusFor,
  doneState,
  effectivePanels,
  robloxIdText,
  togglePanel,
  verifiedId,
  type PanelSide,
  type PanelState,
} from "./cardState";
import { OverlayCreateLogPanel } from "./panels/OverlayCreateLogPanel";
import { OverlayLogsPanel } from "./panels/OverlayLogsPanel";
import { useCaptureState } from "./useCaptureState";
import { useConcealed } from "./useConcealed";
import { useDiscordCheck } from "./useDiscordCheck";
import { useHoldOnce } from "./useHoldOnce";
import { useOverlaySizeReport } from "./useOverlaySizeReport";
import { startWindowDrag } from "./windowDrag";


function focusWindow(): void {
  try {
    getCurrentWindow().setFocus().catch(() => undefined);
  } catch {
    // outside the shell there is no window to focus
  }
}

export function OverlayCard() {
  const [panels, setPanels] = useState<PanelState>(CLOSED_PANELS);
  const { state, generation, closing } = useCaptureState(() => setPanels(CLOSED_PANELS));
  const concealed = useConcealed();
  const [discordCheck, runDiscordCheck] = useDiscordCheck();
  const hold = useHoldOnce(state.stage);
  const row = useRef<HTMLDivElement>(null);
  useOverlaySizeReport(row, generation);

  const serverId = currentSession()?.guildId ?? null;
  const servers = useCachedResource<ServerInfo[]>(serverId === null ? null : "overlay-servers", () => api.auth.servers());
  const server = servers.data?.find((candidate) => candidate.id === serverId) ?? null;

  const done = doneState(state);
  const name = done?.candidate.username ?? null;
  const verified = verifiedId(done?.user);
  const playerRecord = usePlayerRecord(serverId, name ?? "", verified);
  const robloxId = verified ?? robloxIdText(playerRecord.live?.id);
  const headshots = useHeadshots(serverId, done?.user?.avatarUrl ? [] : [robloxId]);
  const shown = effectivePanels(panels, name, serverId);
  const anyPanelOpen = shown.create || shown.logs;
  const discordStatus = discordStatusFor(discordCheck, name);

  const toggle = (side: PanelSide) => {
    if (name === null) return;
    hold();
    setPanels((panels) => togglePanel(panels, side, name));
    if (side === "create") focusWindow();
  };
  const closePanel = (side: PanelSide) => setPanels((panels) => ({ ...panels, [side]: false }));
  const checkDiscord = () => {
    if (serverId === null || name === null || robloxId === null) return;
    hold();
    runDiscordCheck(serverId, name, robloxId);
  };
  const openInMain = () => {
    if (name === null) return;
    void emitTo("main", OPEN_PLAYER_EVENT, { username: name, id: robloxId });
    void NativeCommands.showMain();
  };
  const dismiss = useCallback(() => void NativeCommands.dismissOverlay(), []);
  const created = () => {
    playerRecord.refresh();
    setPanels((panels) => ({ ...panels, create: false, logs: true }));
  };

  const keyContext = { anyPanelOpen, hasResult: done !== null, hasServer: serverId !== null };
  const onKey = useEffectEvent((event: KeyboardEvent) => {
    hold();
    const action = cardKeyAction(event, keyContext);
    if (action === null) return;
    event.preventDefault();
    if (action === "closePanels") setPanels(CLOSED_PANELS);
    else if (action === "dismiss") dismiss();
    else if (action === "toggleCreate") toggle("create");
    else if (action === "toggleLogs") toggle("logs");
    else checkDiscord();
  });
  useEffect(() => {
    const listener = (event: KeyboardEvent) => onKey(event);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);

  const panelVariants = useMotionSafeVariants(sidePanel);
  const panelName = done?.user?.name || name || "";
  const record = serverId !== null && done !== null && playerRecord.punishments !== null ? playerRecord : null;
  const interact = { onPointerMove: hold, onPointerDown: hold };
  const showPanel = (open: boolean) => open && done !== null && serverId !== null && name !== null;

  return (
    <div className="tolvo-stage" style={{ opacity: concealed ? 0 : 1 }}>
      <div ref={row} className="ov-row" data-closing={closing || undefined}>
        <AnimatePresence>
          {showPanel(shown.create) && (
            <motion.div key={`create:${name}`} data-panel="create" custom={-1} variants={panelVariants} initial="hidden" animate="visible" exit="gone" {...interact}>
              <OverlayCreateLogPanel guildId={serverId as string} username={panelName} onBack={() => closePanel("create")} onCreated={created} />
            </motion.div>
          )}
        </AnimatePresence>
        <section
          key={generation}
          className="tolvo-widget ov-card ov-card-entry"
          data-window-shape
          aria-label="Capture"
          onMouseDownCapture={startWindowDrag}
          {...interact}
        >
          <CardHeader
            server={server}
            showServerName={done === null}
            onClose={dismiss}
            actions={
              done !== null && serverId !== null
                ? {
                    createOpen: shown.create,
                    logsOpen: shown.logs,
                    discordPressed: robloxId === null ? null : discordStatus !== null,
                    onToggleCreate: () => toggle("create"),
                    onToggleLogs: () => toggle("logs"),
                    onCheckDiscord: checkDiscord,
                    onOpenInMain: openInMain,
                  }
                : null
            }
          />
          {(state.stage === "capturing" || state.stage === "analyzing") && <LoadingView stage={state.stage} />}
          {state.stage === "error" && <ErrorView message={state.message} />}
          {done !== null && (
            <CandidateSummary
              key={done.candidate.username}
              candidate={done.candidate}
              user={done.user}
              headshot={robloxId === null ? null : (headshots[robloxId] ?? null)}
              record={record}
              discordStatus={discordStatus}
            />
          )}
        </section>
        <AnimatePresence>
          {showPanel(shown.logs) && (
            <motion.div key={`logs:${name}`} data-panel="logs" custom={1} variants={panelVariants} initial="hidden" animate="visible" exit="gone" {...interact}>
              <OverlayLogsPanel guildId={serverId as string} name={panelName} punishments={playerRecord.punishments} onBack={() => closePanel("logs")} />
            </motion.div>
          )}
        </AnimatePresence>
      </div>
    </div>
  );
}

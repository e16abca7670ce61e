// The capture's progress as the back end pushes it, with the generation that counts capture starts.
import { listen } from "@shell";
import { useEffect, useEffectEvent, useState } from "react";
import { NativeCommands } from "../shared/nativeCommands";
import type { OverlayState } from "../shared/nativeRecords";
import { followEvent } from "../shared/followEvent";

export const STATE_EVENT = "ondel://overlay-state";
export const CLOSING_EVENT = "ondel://overlay-closing";

export interface CaptureView {
  state: OverlayState;
  generation: number;
  closing: boolean;
}

const START: CaptureView = { state: { stage: "capturing" }, generation: 0, closing: false };

export function nextView(view: CaptureView, state: OverlayState): CaptureView {
  if (state.stage === "capturing") return { state, generation: view.generation + 1, closing: false };
  return { ...view, state };
}

// `onCaptureStart` runs for every "capturing" state, before the state is taken.
export function useCaptureState(onCaptureStart: () => void): CaptureView {
  const [view, setView] = useState(START);
  const captureStarted = useEffectEvent(onCaptureStart);
  useEffect(() => {
    const take = (state: OverlayState) => {
      if (state.stage === "capturing") captureStarted();
      setView((view) => nextView(view, state));
    };
    const stopState = followEvent<OverlayState>(STATE_EVENT, () => NativeCommands.overlayState(), take);
    let stopped = false;
    let stopClosing: (() => void) | null = null;
    void listen(CLOSING_EVENT, () => setView((view) => ({ ...view, closing: true }))).then(
      (stop) => (stopped ? stop() : (stopClosing = stop)),
      () => undefined,
    );
    return () => {
      stopped = true;
      stopState();
      stopClosing?.();
    };
  }, []);
  return view;
}

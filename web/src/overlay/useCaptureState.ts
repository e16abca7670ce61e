// The capture's progress as the back end pushes it, with the generation that counts capture starts.
import { useState } from "react";
import { NativeCommands } from "../shared/nativeCommands";
import type { OverlayState } from "../shared/nativeRecords";
import { ShellEvents } from "../shared/shellEvents";
import { useShellEvent } from "../shared/useShellEvent";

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
  useShellEvent(
    ShellEvents.overlayState,
    (state) => {
      if (state.stage === "capturing") onCaptureStart();
      setView((view) => nextView(view, state));
    },
    NativeCommands.overlayState,
  );
  useShellEvent(ShellEvents.overlayClosing, () => setView((view) => ({ ...view, closing: true })));
  return view;
}

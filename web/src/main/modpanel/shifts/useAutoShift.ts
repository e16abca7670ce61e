// Follows the game client opening and closing, and starts, resumes or pauses the shift as the mode says.
import { useEffect, useRef } from "react";
import { useToast } from "../../toasts/ToastProvider";
import { decideAutoShift, type AutoShiftMode } from "./autoShift";
import { useShiftControl } from "./useShiftControl";
import { useLatest } from "../../../shared/useLatest";

export function useAutoShift(robloxRunning: boolean | null, mode: AutoShiftMode): void {
  const control = useShiftControl();
  const toast = useToast();
  const previous = useRef<boolean | undefined>(undefined);
  const latest = useLatest(control);
  const loaded = control.history !== null;

  useEffect(() => {
    const { shift, run } = latest.current;
    const decision = decideAutoShift({ previous: previous.current, running: robloxRunning, loaded, mode, shift });
    previous.current = decision.remember;
    const step = decision.step;
    if (!step) return;
    if (!step.prompt) {
      run(step.action);
      return;
    }
    // The button acts with the hook's state at the time of the click.
    toast({ kind: "prompt", title: step.prompt.title, body: step.prompt.body, action: { label: step.prompt.button, run: () => latest.current.run(step.action) } });
  }, [robloxRunning, mode, loaded, toast, latest]);
}

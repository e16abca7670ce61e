// The running time of a shift. Its one-second clock lives here, so a tick redraws this text and nothing else.
import { useEffect, useState } from "react";
import { formatClock, shiftElapsed } from "../../../api/display";
import type { Shift } from "../../../api/records";
import { RunningTime } from "../parts/RunningTime";

// Ticks every second while on duty, focused or not, and restarts with every poll's shift object.
function useDutyClock(shift: Shift): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    if (shift.onBreak) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1_000);
    return () => clearInterval(timer);
  }, [shift]);
  return now;
}

export function ShiftClock({ shift }: { shift: Shift }) {
  return <RunningTime text={formatClock(shiftElapsed(shift, useDutyClock(shift)))} />;
}

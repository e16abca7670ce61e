// The running time of a shift. Its one-second clock lives here, so a tick redraws this text and nothing else.
import { useEffect, useState } from "react";
import { formatClock, shiftElapsed } from "../../../api/display";
import type { Shift } from "../../../api/records";
import { startPolling } from "../../../shared/polling";
import { RunningTime } from "../parts/RunningTime";

// Ticks every second while on duty, focused or not, and restarts with every poll's shift object.
function useDutyClock(shift: Shift): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => (shift.onBreak ? undefined : startPolling(() => setNow(Date.now()), 1_000, { while: "always" })), [shift]);
  return now;
}

export function ShiftClock({ shift }: { shift: Shift }) {
  return <RunningTime text={formatClock(shiftElapsed(shift, useDutyClock(shift)))} />;
}

// Whether another application is in front, so the card fades out of its way.
import { useState } from "react";
import { NativeCommands } from "../shared/nativeCommands";
import { ShellEvents } from "../shared/shellEvents";
import { useShellEvent } from "../shared/useShellEvent";

export function useConcealed(): boolean {
  const [concealed, setConcealed] = useState(false);
  useShellEvent(ShellEvents.conceal, (value) => setConcealed(value), NativeCommands.concealed);
  return concealed;
}

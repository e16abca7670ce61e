// Whether another application is in front, so the card fades out of its way.
import { useState } from "react";
import { NativeCommands } from "../shared/nativeCommands";
import { useShellEvent } from "../shared/useShellEvent";

export const CONCEAL_EVENT = "tolvo://conceal";

export function useConcealed(): boolean {
  const [concealed, setConcealed] = useState(false);
  useShellEvent<boolean>(CONCEAL_EVENT, (value) => setConcealed(value === true), NativeCommands.concealed);
  return concealed;
}

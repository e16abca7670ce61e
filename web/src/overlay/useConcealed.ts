// Whether another application is in front, so the card fades out of its way.
import { invoke } from "@shell";
import { useState } from "react";
import { useShellEvent } from "../shared/useShellEvent";

export const CONCEAL_EVENT = "tolvo://conceal";

const readConcealed = () => invoke<boolean>("concealed");

export function useConcealed(): boolean {
  const [concealed, setConcealed] = useState(false);
  useShellEvent<boolean>(CONCEAL_EVENT, (value) => setConcealed(value === true), readConcealed);
  return concealed;
}

// Whether another application is in front, so the card fades out of its way.
import { invoke } from "@shell";
import { useEffect, useState } from "react";
import { followEvent } from "../shared/followEvent";

export const CONCEAL_EVENT = "tolvo://conceal";

export function useConcealed(): boolean {
  const [concealed, setConcealed] = useState(false);
  useEffect(() => followEvent<boolean>(CONCEAL_EVENT, () => invoke<boolean>("concealed"), (value) => setConcealed(value === true)), []);
  return concealed;
}

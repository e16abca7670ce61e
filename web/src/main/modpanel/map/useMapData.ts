// The server's map, admitted where it enters: fresh replies and copies kept in local storage alike.
import { useMemo } from "react";
import { api } from "../../../api/api";
import type { MapData } from "../../../api/records";
import { useCachedResource } from "../../../api/useCachedResource";
import { admitMapData } from "./mapData";

export const mapKey = (guildId: string) => `map:${guildId}`;

export function useMapData(guildId: string | null): MapData | null {
  const { data } = useCachedResource(guildId ? mapKey(guildId) : null, () => api.map.get(guildId ?? ""), undefined, true);
  return useMemo(() => admitMapData(data), [data]);
}

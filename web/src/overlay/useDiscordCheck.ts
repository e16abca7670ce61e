// The Discord membership check of the shown player. Replies may come back out of order; only the reply
// to the latest request is taken.
import { useCallback, useRef, useState } from "react";
import { api } from "../api/api";
import { replyStatus, type DiscordCheckState } from "./cardState";

export function useDiscordCheck(): [DiscordCheckState | null, (serverId: string, name: string, robloxId: string) => void] {
  const [check, setCheck] = useState<DiscordCheckState | null>(null);
  const latest = useRef(0);
  const run = useCallback((serverId: string, name: string, robloxId: string) => {
    const request = ++latest.current;
    setCheck({ for: name, status: "checking" });
    api.discord.check(serverId, robloxId).then(
      (reply) => {
        if (request === latest.current) setCheck({ for: name, status: replyStatus(reply.players) });
      },
      () => {
        if (request === latest.current) setCheck({ for: name, status: "failed" });
      },
    );
  }, []);
  return [check, run];
}

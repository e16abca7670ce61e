// Discord members of a server by user id; equal requests are shared by the transport.
import { useEffect, useState } from "react";
import { api } from "./api";
import type { Member } from "./records";

export function useMembers(server: string | null | undefined, userIds: readonly string[]): Map<string, Member> {
  const idSet = [...new Set(userIds)].sort().join(",");
  const [members, setMembers] = useState<Map<string, Member>>(() => new Map());

  useEffect(() => {
    if (!server || idSet === "") return;
    let wanted = true;
    void Promise.all(idSet.split(",").map((id) => api.members.get(server, id).catch(() => null))).then((received) => {
      if (!wanted) return;
      setMembers(new Map(received.filter((member): member is Member => member !== null).map((member) => [member.id, member])));
    });
    return () => {
      wanted = false;
    };
  }, [server, idSet]);

  return members;
}

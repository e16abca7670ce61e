// One signed-in moderator on one server of the fake service, and the page storage that goes with it.
import type { RunningFake } from "../../../tests/fakes/src/index.ts";

export const SERVER_ID = "100";
export const TOKEN = "tok-ana";
export const USER = { id: "1", username: "ana", displayName: "Ana", avatar: null };
const EXPIRES_AT = 4_000_000_000;

export function seedModerator(fake: RunningFake): void {
  fake.service.setState({
    users: [{ ...USER, roblox: null }],
    sessions: [{ token: TOKEN, userId: USER.id, expiresAt: EXPIRES_AT }],
    servers: [{ id: SERVER_ID, name: "Main", icon: null, staff: { [USER.id]: "admin" } }],
    stream: { heartbeatMs: 0, heartbeatOnConnect: true },
  });
}

// The stored session record as the pages keep it inside the shell: without its token.
export const sessionStorage = (): Record<string, string> => ({
  "tolvo.session": JSON.stringify({ expiresAt: EXPIRES_AT, user: USER, guildId: SERVER_ID }),
});

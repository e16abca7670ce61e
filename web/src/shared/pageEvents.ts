// Events one page sends to another through the shell.
import { anything, shape, text, type Checked } from "./checks";

/** The overlay hands a player to the main window: payload {username, id}. */
export const OPEN_PLAYER_EVENT = "tolvo://open-player";

// The id is the Roblox id as the overlay knows it: digits as text, or null.
export const isOpenPlayerRequest = shape({ username: text, id: anything });
export type OpenPlayerRequest = Checked<typeof isOpenPlayerRequest>;

/** The player a request names, its id as the main page keeps ids: a whole number, or null. */
export function requestedPlayer({ username, id }: OpenPlayerRequest): { username: string; id: number | null } {
  const number = typeof id === "string" && /^\d{1,15}$/.test(id) ? Number(id) : id;
  return { username, id: typeof number === "number" && Number.isSafeInteger(number) && number > 0 ? number : null };
}

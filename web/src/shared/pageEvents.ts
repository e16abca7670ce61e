// Events one page sends to another through the shell.
import { anything, shape, text, type Checked } from "./checks";

/** The overlay hands a player to the main window: payload {username, id}. */
export const OPEN_PLAYER_EVENT = "tolvo://open-player";

// The id is the Roblox id as the overlay knows it; the main page reads it only when it is a number.
export const isOpenPlayerRequest = shape({ username: text, id: anything });
export type OpenPlayerRequest = Checked<typeof isOpenPlayerRequest>;

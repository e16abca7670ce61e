// Events one page sends to another through the shell.

/** The overlay hands a player to the main window: payload {username, id}. */
export const OPEN_PLAYER_EVENT = "tolvo://open-player";

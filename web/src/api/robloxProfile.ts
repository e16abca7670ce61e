// The Roblox profile page of a user id, opened in the browser: only for an id of digits alone, so nothing
// else can reach the path.
import { isRobloxId } from "./records";

export const ROBLOX_WEB_ORIGIN = "https://www.roblox.com";

export const robloxProfileUrl = (id: string | number | null | undefined): string | null =>
  isRobloxId(id) ? `${ROBLOX_WEB_ORIGIN}/users/${id}/profile` : null;

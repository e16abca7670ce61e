// What a "tolvo://auth" link back from the browser sign-in carries.
import { isApiError } from "../../api/apiError";

export type AuthLink = { kind: "ticket"; ticket: string } | { kind: "error"; error: string };

export function parseAuthLink(address: string): AuthLink | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  if (url.protocol !== "tolvo:" || url.host !== "auth") return null;
  const ticket = url.searchParams.get("ticket");
  if (ticket) return { kind: "ticket", ticket };
  const error = url.searchParams.get("error");
  if (error) return { kind: "error", error };
  return null;
}

export const authLinkErrorText = (error: string): string =>
  error === "CANCELLED" ? "Sign-in was cancelled in Discord." : "Sign-in didn't finish. Try again from here.";

export const authLinkNotice = (error: string): string =>
  error === "CANCELLED" ? "Sign-in was cancelled in Discord" : "Sign-in didn't finish in Discord";

export const accountErrorText = (failure: unknown): string =>
  isApiError(failure) ? failure.body.detail : "Tolvo could not be reached. Check your connection and try again.";

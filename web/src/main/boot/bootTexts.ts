// The words of the boot cover and the update card.
import { webDomain } from "../../config/build";

export type BootState =
  | { kind: "checking" }
  | { kind: "downloading"; percent: number | null }
  | { kind: "installing" }
  | { kind: "failed"; rejected: boolean }
  | { kind: "loading" };

export type BannerState = { kind: "ready" } | { kind: "downloading"; percent: number | null } | { kind: "installing" } | { kind: "failed" } | { kind: "rejected" };

export const INSTALLING_TEXT = "Installing. Dunmo will reopen by itself.";
export const DOWNLOAD_FAILED_TEXT = "The update didn't download. Check your connection and try again.";
export const downloadButtonText = (): string => `Download from ${webDomain}`;

interface CoverContext {
  switching: boolean;
  /** The selected server's label while signed in with a server. */
  serverName: string | null;
}

export function bootStatusText(state: BootState, { switching, serverName }: CoverContext): string {
  if (switching) return serverName === null ? "Loading your server" : `Loading ${serverName}`;
  switch (state.kind) {
    case "checking":
      return "Checking for updates";
    case "downloading":
      return state.percent === null ? "Downloading the latest version" : `Downloading the latest version · ${state.percent}%`;
    case "installing":
      return INSTALLING_TEXT;
    case "failed":
      return state.rejected
        ? `This update can't install by itself. Download the latest version from ${webDomain} to keep using Dunmo.`
        : DOWNLOAD_FAILED_TEXT;
    case "loading":
      return serverName === null ? "Starting up" : `Connecting to ${serverName}`;
  }
}

export function bannerText(state: BannerState): string {
  switch (state.kind) {
    case "ready":
      return "Dunmo closes for a few seconds while it installs, then reopens.";
    case "downloading":
      return state.percent === null ? "Downloading the update…" : `Downloading the update… ${state.percent}%`;
    case "installing":
      return INSTALLING_TEXT;
    case "failed":
      return DOWNLOAD_FAILED_TEXT;
    case "rejected":
      return `This update can't install by itself. Download the latest version from ${webDomain}.`;
  }
}

/** The filled share of a progress bar, or null for the indeterminate one. */
export function progressPercent(state: BootState | BannerState): number | null {
  if (state.kind === "installing") return 100;
  if (state.kind === "downloading") return state.percent;
  return null;
}

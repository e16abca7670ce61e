// The settings the page-wide alert and presence hooks read, with what they read before the first snapshot.
import type { CustomAlert, StatusSnapshot } from "../../shared/nativeRecords";

export interface AlertSettings {
  alerts: readonly CustomAlert[];
  alertSounds: boolean;
  dingPunishments: boolean;
  dingShifts: boolean;
  dingVolume: number;
  desktopNotifications: boolean;
  richPresence: boolean;
  hideServer: boolean;
}

export const BEFORE_SNAPSHOT: AlertSettings = Object.freeze({
  alerts: Object.freeze([]) as readonly CustomAlert[],
  alertSounds: false,
  dingPunishments: false,
  dingShifts: false,
  dingVolume: 60,
  desktopNotifications: false,
  richPresence: false,
  hideServer: false,
});

export const alertSettings = (snapshot: StatusSnapshot | null): AlertSettings => snapshot?.settings.behaviour ?? BEFORE_SNAPSHOT;

// A status snapshot as the settings tests start from: every switch in a known state.
import type { StatusSnapshot } from "../../shared/nativeRecords";

export function testSnapshot(): StatusSnapshot {
  return {
    settings: {
      capture: { width: 300, height: 100, displayId: null },
      behaviour: {
        captureEnabled: true,
        verifyWithRoblox: true,
        copyOnDetect: false,
        dismissAfterMs: 6000,
        closeToTray: true,
        overlayPosition: "topCenter",
        keepHistory: true,
        autoShift: "off",
        alertSounds: false,
        desktopNotifications: true,
        richPresence: true,
        hideServer: false,
        dingPunishments: false,
        dingShifts: true,
        dingVolume: 60,
        onlyOverRoblox: true,
        debugLog: false,
        alerts: [],
      },
    },
    keybinds: {
      capture: [{ id: "kb_1", combo: "CommandOrControl+Shift+X", isPrimary: true, name: "", platform: "any" }],
      global: [
        { action: "closeOverlay", combo: "Escape" },
        { action: "copyUsername", combo: "CommandOrControl+Shift+C" },
        { action: "copyRawText", combo: "CommandOrControl+Shift+R" },
      ],
    },
    displays: [{ id: 1, bounds: { x: 0, y: 0, width: 1440, height: 900 }, scaleFactor: 1, isPrimary: true }],
    recognizerReady: true,
    screenAccess: true,
    robloxRunning: false,
    presence: { status: "off", detail: null },
    version: "1.0.11",
  };
}

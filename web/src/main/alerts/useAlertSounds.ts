// Plays the sound of each alert the page announces, at the volume of the latest render.
import { useEffect } from "react";
import { subscribeAlerts } from "./alertBus";
import { playDing, playModCallChime, prepareAlertSounds } from "./alertSounds";
import { useLatest } from "../../shared/useLatest";

export function useAlertSounds(alertSounds: boolean, dingVolume: number): void {
  const volume = useLatest(dingVolume);

  useEffect(
    () =>
      subscribeAlerts((event) => {
        if (event.tone === "custom") playDing(volume.current);
        else if (event.tone === "modcall" && alertSounds) playModCallChime(volume.current);
      }),
    [alertSounds, volume],
  );
}

// Makes the audio ready ahead of the first sound once one can be heard.
export function usePreparedAlertSounds(audible: boolean): void {
  useEffect(() => {
    if (audible) prepareAlertSounds();
  }, [audible]);
}

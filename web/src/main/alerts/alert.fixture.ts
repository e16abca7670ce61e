// A custom alert for tests: an enabled "Kick" punishment alert on the main test server.
import type { CustomAlert } from "../../shared/nativeRecords";

export const customAlert = (extra: Partial<CustomAlert> = {}): CustomAlert => ({
  id: "al_1",
  kind: "punishment",
  value: "Kick",
  enabled: true,
  guildId: "100",
  server: "Main",
  ...extra,
});

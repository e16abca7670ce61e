// The shell events the pages follow. Each payload is checked here, once, against the record its event
// carries, so no follower takes an unchecked value; a payload that fails is logged like an unexpected
// command reply and dropped.
import { deepLink, FOCUS_CHANGED_EVENT, listen } from "@shell";
import { anything, bool, list, text, type Check } from "./checks";
import type { EventSource } from "./followEvent";
import { logError } from "./frontendLog";
import { isOverlayState } from "./nativeRecords";
import { isOpenPlayerRequest, OPEN_PLAYER_EVENT } from "./pageEvents";

export class UnexpectedPayload extends Error {
  constructor(readonly event: string) {
    super(`The payload of "${event}" was not understood`);
    this.name = "UnexpectedPayload";
  }
}

/** A shell event by its name, handing on its payload unread. */
export const namedEvent =
  (name: string): EventSource<unknown> =>
  (handler) =>
    listen<unknown>(name, ({ payload }) => handler(payload));

/** The payloads of `source` (by default the shell event `name`) that pass `check`. */
export const checkedEvent =
  <T>(name: string, check: Check<T>, source: EventSource<unknown> = namedEvent(name)): EventSource<T> =>
  (handler) =>
    source((payload) => {
      if (check(payload)) handler(payload);
      else logError("ipc", new UnexpectedPayload(name), name);
    });

export const ShellEvents = Object.freeze({
  overlayState: checkedEvent("ondel://overlay-state", isOverlayState),
  // Its payload says nothing: the event itself is the news.
  overlayClosing: checkedEvent("ondel://overlay-closing", anything),
  conceal: checkedEvent("tolvo://conceal", bool),
  openPlayer: checkedEvent(OPEN_PLAYER_EVENT, isOpenPlayerRequest),
  openedLinks: checkedEvent(deepLink.NEW_URL_EVENT, list(text), (handler) => deepLink.onOpenUrl(handler)),
  focusChanged: checkedEvent(FOCUS_CHANGED_EVENT, bool),
});

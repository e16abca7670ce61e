// Runs in the isolation world after the allowlist hook. Only this world holds the native message handler:
// each command message from the page world passes the hook before it goes on to the back end.
(function (messageEvent, handlerName) {
  "use strict";

  const hook = globalThis.__TOLVO_ISOLATION_HOOK__;
  const handler = window.webkit.messageHandlers[handlerName];

  document.addEventListener(messageEvent, (event) => {
    if (typeof event.detail !== "string") return;
    let message;
    try {
      message = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (typeof message !== "object" || message === null || Array.isArray(message)) return;
    const checked = hook === null ? message : hook(message);
    handler.postMessage(
      JSON.stringify({
        cmd: checked.cmd,
        callback: checked.callback,
        error: checked.error,
        payload: checked.payload,
        options: checked.options,
      }),
    );
  });
})(__TOLVO_MESSAGE_EVENT__, __TOLVO_HANDLER__);

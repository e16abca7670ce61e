// The page's end of the command bridge, run in every app page before the page's own scripts.
// Messages leave as a DOM event that the isolation world picks up; replies and events come back through
// run() and deliver(), which the shell calls with small scripts. The placeholders are filled by the shell.
(function (label, messageEvent) {
  "use strict";

  const callbacks = new Map();
  const listeners = new Map();
  const stringify = JSON.stringify;
  const dispatchEvent = EventTarget.prototype.dispatchEvent;
  const PageEvent = CustomEvent;
  const pageDocument = document;
  const randomValues = crypto.getRandomValues.bind(crypto);

  function freshId(taken) {
    const buffer = new Uint32Array(1);
    do randomValues(buffer);
    while (buffer[0] === 0 || taken.has(buffer[0]));
    return buffer[0];
  }

  function register(handler, once) {
    const id = freshId(callbacks);
    callbacks.set(id, { handler, once: once === true });
    return id;
  }

  function unregister(id) {
    callbacks.delete(id);
  }

  function run(id, value) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.handler(value);
  }

  function invoke(cmd, payload, options) {
    return new Promise((resolve, reject) => {
      let failId = 0;
      const okId = register((value) => {
        unregister(failId);
        resolve(value);
      }, true);
      failId = register((reason) => {
        unregister(okId);
        reject(reason);
      }, true);
      let message;
      try {
        message = stringify({ cmd, callback: okId, error: failId, payload: payload === undefined ? {} : payload, options });
      } catch (error) {
        unregister(okId);
        unregister(failId);
        reject(error);
        return;
      }
      dispatchEvent.call(pageDocument, new PageEvent(messageEvent, { detail: message }));
    });
  }

  function listen(event, handler) {
    let handlers = listeners.get(event);
    if (!handlers) listeners.set(event, (handlers = new Map()));
    const id = freshId(handlers);
    handlers.set(id, handler);
    return id;
  }

  function unlisten(event, id) {
    const handlers = listeners.get(event);
    if (handlers) handlers.delete(id);
  }

  function deliver(event, payload) {
    const handlers = listeners.get(event);
    if (!handlers) return;
    for (const handler of Array.from(handlers.values())) {
      try {
        handler({ event, payload });
      } catch (error) {
        // One failing listener must not keep the event from the others.
        setTimeout(() => {
          throw error;
        });
      }
    }
  }

  const bridge = Object.freeze({ label, invoke, register, unregister, run, listen, unlisten, deliver });
  Object.defineProperty(window, "__TOLVO_SHELL__", { value: bridge, enumerable: false, configurable: false, writable: false });
})(__TOLVO_LABEL__, __TOLVO_MESSAGE_EVENT__);

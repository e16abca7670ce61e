// Tolvo Dunmo's IPC allowlist. Every command message a page sends passes through IpcAllowlist before the
// back end sees it: the back end's own commands only with exactly the arguments they take, the shell's
// plugin commands always (the per-window permissions decide those); anything else becomes "blocked".
(function (scope) {
  "use strict";

  const string = (value) => typeof value === "string";
  const number = (value) => typeof value === "number" && Number.isFinite(value);
  const boolean = (value) => value === true || value === false;
  const object = (value) => typeof value === "object" && value !== null && !Array.isArray(value);
  const nullable = (check) => (value) => value === null || check(value);

  const COMMANDS = Object.freeze({
    snapshot: {},
    update_settings: { settings: object },
    save_capture_keybind: { id: nullable(string), combo: string },
    delete_capture_keybind: { id: string },
    label_capture_keybind: { id: string, name: string, platform: string },
    promote_capture_keybind: { id: string },
    save_global_keybind: { action: string, combo: string },
    run_capture: {},
    resize_overlay: { height: number, left: boolean, right: boolean },
    dismiss_overlay: {},
    hold_overlay: {},
    select_alternate: { username: string },
    show_main: {},
    resize_panel: { height: number },
    hide_panel: {},
    quit_app: {},
    history: {},
    forget_history_entry: { id: string },
    clear_history: {},
    session_token: {},
    overlay_state: {},
    concealed: {},
    set_presence: { update: object },
    clear_presence: {},
    refresh_presence: {},
    store_session_token: { token: nullable(string) },
    diagnostic_log: {},
    open_log_folder: {},
    watch_roster: { api: string, guildId: nullable(string) },
    notify: { title: string, body: nullable(string), source: nullable(string) },
    check_update: {},
    install_update: { progress: string },
  });

  const hasOwn = (target, key) => Object.prototype.hasOwnProperty.call(target, key);

  function allowed(cmd, args) {
    if (typeof cmd !== "string") return false;
    if (cmd.startsWith("plugin:")) return true;
    if (!hasOwn(COMMANDS, cmd)) return false;
    const shape = COMMANDS[cmd];
    const given = args === null || args === undefined ? {} : args;
    if (!object(given)) return false;
    for (const key of Object.keys(given)) {
      if (!hasOwn(shape, key)) return false;
    }
    for (const key of Object.keys(shape)) {
      if (!shape[key](hasOwn(given, key) ? given[key] : undefined)) return false;
    }
    return true;
  }

  function commandText(cmd) {
    try {
      return String(cmd);
    } catch {
      return Object.prototype.toString.call(cmd);
    }
  }

  function IpcAllowlist(message) {
    const call = object(message) ? message : {};
    if (allowed(call.cmd, call.payload)) return call;
    console.warn(`Tolvo Dunmo blocked the IPC call ${commandText(call.cmd)}`);
    return Object.assign({}, call, { cmd: "blocked", payload: {} });
  }

  scope.allowed = allowed;
  scope.IpcAllowlist = IpcAllowlist;
  scope.__TOLVO_ISOLATION_HOOK__ = IpcAllowlist;
})(globalThis);

// The shell's page-side bridge as the page tests inject it before any page script runs. It answers the
// back end's own commands the way the back end does, records every call, emits events on demand, and
// hands the HTTP plugin's commands to the Node side of the harness, which forwards them to the fake
// service. Everything here runs inside the page, so it may use nothing from outside the function.

export interface FakeShellOptions {
  label: "main" | "overlay" | "panel";
  /** What the keychain holds at start. */
  token: string | null;
  /** Local storage to set before the page starts (key -> text). */
  storage: Record<string, string>;
  /** Commands that fail with the given text. */
  failures: Record<string, string>;
  version: string;
  /** What check_update answers at start. */
  update?: string | null;
  /** The links the application was "started with" (the deep-link plugin's get_current). */
  launchLinks?: string[] | null;
  /** What `overlay_state` answers, as if a capture ran before the page loaded. */
  overlayState?: unknown;
  /** Commands whose reply is held back this many milliseconds. */
  delays?: Record<string, number>;
}

export interface RecordedCall {
  cmd: string;
  payload: unknown;
}

export function installFakeShell(options: FakeShellOptions): void {
  const HTTP_WINDOWS = ["main", "overlay"];
  const calls: RecordedCall[] = [];
  const handlers = new Map<number, (value: unknown) => void>();
  const listeners = new Map<string, Map<number, (event: { event: string; payload: unknown }) => void>>();
  let nextId = 1;
  let keychain = options.token;

  const defaultKeybinds = {
    capture: [{ id: "capture-default", combo: "CommandOrControl+Shift+X", isPrimary: true, name: "", platform: "any" }],
    global: [
      { action: "closeOverlay", combo: "Escape" },
      { action: "copyUsername", combo: "CommandOrControl+Shift+C" },
      { action: "copyRawText", combo: "CommandOrControl+Shift+R" },
    ],
  };
  const state = {
    settings: {
      capture: { width: 300, height: 100, displayId: null },
      behaviour: {
        captureEnabled: true, verifyWithRoblox: true, copyOnDetect: false, dismissAfterMs: 6000, closeToTray: true,
        overlayPosition: "topCenter", keepHistory: true, autoShift: "off", alertSounds: true, desktopNotifications: true,
        richPresence: true, hideServer: false, dingPunishments: true, dingShifts: true, dingVolume: 60,
        onlyOverRoblox: true, debugLog: false, alerts: [] as unknown[],
      },
    },
    keybinds: JSON.parse(JSON.stringify(defaultKeybinds)) as typeof defaultKeybinds,
    history: [] as { id: string }[],
    log: [] as { at: number; level: string; target: string; message: string }[],
    overlayState: (options.overlayState ?? null) as unknown,
    clipboard: null as string | null,
    opened: [] as string[],
    robloxRunning: false,
    update: (options.update ?? null) as string | null,
    launchLinks: (options.launchLinks ?? null) as string[] | null,
    failures: { ...options.failures } as Record<string, string>,
  };
  const levelNames: Record<number, string> = { 1: "TRACE", 2: "DEBUG", 3: "INFO", 4: "WARN", 5: "ERROR" };

  const emit = (event: string, payload: unknown) => {
    for (const handler of [...(listeners.get(event)?.values() ?? [])]) handler({ event, payload });
  };
  const keybindChange = (conflict = false) => ({ keybinds: JSON.parse(JSON.stringify(state.keybinds)), conflict });
  const comboInUse = (combo: string, exceptId: string | null) =>
    state.keybinds.capture.some((bind) => bind.id !== exceptId && bind.combo.toLowerCase() === combo.toLowerCase()) ||
    state.keybinds.global.some((bind) => bind.combo.toLowerCase() === combo.toLowerCase());
  const sendOnChannel = (channel: unknown, message: unknown) => {
    const id = Number(String(channel).replace("__CHANNEL__:", ""));
    handlers.get(id)?.(message);
  };

  type Args = Record<string, unknown>;
  const own: Record<string, (args: Args) => unknown> = {
    snapshot: () => ({
      settings: state.settings,
      keybinds: state.keybinds,
      displays: [{ id: 1, bounds: { x: 0, y: 0, width: 1920, height: 1080 }, scaleFactor: 1, isPrimary: true }],
      recognizerReady: true,
      screenAccess: true,
      robloxRunning: state.robloxRunning,
      presence: { status: "off", detail: null },
      version: options.version,
    }),
    update_settings: (args) => {
      const settings = JSON.parse(JSON.stringify(args.settings)) as typeof state.settings;
      settings.capture = { width: 300, height: 100, displayId: null };
      settings.behaviour.dingVolume = Math.min(100, settings.behaviour.dingVolume);
      state.settings = settings;
      return settings;
    },
    save_capture_keybind: (args) => {
      const id = args.id as string | null;
      const combo = String(args.combo);
      if (comboInUse(combo, id)) return keybindChange(true);
      const existing = state.keybinds.capture.find((bind) => bind.id === id);
      if (existing) existing.combo = combo;
      else {
        let n = 1;
        while (state.keybinds.capture.some((bind) => bind.id === `kb_${n}`)) n++;
        state.keybinds.capture.push({ id: `kb_${n}`, combo, isPrimary: state.keybinds.capture.length === 0, name: "", platform: "any" });
      }
      return keybindChange();
    },
    delete_capture_keybind: (args) => {
      state.keybinds.capture = state.keybinds.capture.filter((bind) => bind.id !== args.id);
      const first = state.keybinds.capture[0];
      if (first && !state.keybinds.capture.some((bind) => bind.isPrimary)) first.isPrimary = true;
      return keybindChange();
    },
    label_capture_keybind: (args) => {
      const bind = state.keybinds.capture.find((candidate) => candidate.id === args.id);
      if (bind) {
        bind.name = String(args.name).trim().slice(0, 40);
        bind.platform = String(args.platform);
      }
      return keybindChange();
    },
    promote_capture_keybind: (args) => {
      for (const bind of state.keybinds.capture) bind.isPrimary = bind.id === args.id;
      return keybindChange();
    },
    save_global_keybind: (args) => {
      const combo = String(args.combo);
      if (comboInUse(combo, null)) return keybindChange(true);
      const bind = state.keybinds.global.find((candidate) => candidate.action === args.action);
      if (bind) bind.combo = combo;
      else state.keybinds.global.push({ action: String(args.action), combo });
      return keybindChange();
    },
    run_capture: () => null,
    resize_overlay: () => null,
    dismiss_overlay: () => null,
    hold_overlay: () => null,
    select_alternate: () => null,
    show_main: () => null,
    resize_panel: () => null,
    hide_panel: () => null,
    quit_app: () => null,
    history: () => state.history,
    forget_history_entry: (args) => {
      state.history = state.history.filter((entry) => entry.id !== args.id);
      emit("ondel://history", state.history);
      return state.history;
    },
    clear_history: () => {
      state.history = [];
      emit("ondel://history", state.history);
      return state.history;
    },
    session_token: () => keychain,
    overlay_state: () => state.overlayState,
    concealed: () => false,
    set_presence: () => null,
    clear_presence: () => null,
    refresh_presence: () => null,
    store_session_token: (args) => {
      keychain = (args.token as string | null) ?? null;
      return null;
    },
    diagnostic_log: () => state.log.slice(-1000),
    open_log_folder: () => {
      if (!state.settings.behaviour.debugLog) throw "Something went wrong. Try again. (E_RUNTIME)";
      return null;
    },
    watch_roster: () => null,
    notify: () => null,
    check_update: () => state.update,
    install_update: (args) => {
      if (state.update === null) return null;
      sendOnChannel(args.progress, { event: "started", total: 100 });
      sendOnChannel(args.progress, { event: "progress", downloaded: 100 });
      sendOnChannel(args.progress, { event: "installing" });
      return new Promise(() => undefined);
    },
  };

  const plugin = (cmd: string, args: Args): unknown => {
    switch (cmd) {
      case "plugin:log|log":
        state.log.push({ at: Date.now(), level: levelNames[Number(args.level)] ?? "INFO", target: "webview", message: String(args.message) });
        return null;
      case "plugin:event|emit":
        emit(String(args.event), args.payload);
        return null;
      case "plugin:event|emit_to":
        if (args.target === options.label) emit(String(args.event), args.payload);
        return null;
      case "plugin:clipboard-manager|write_text":
        state.clipboard = String(args.text);
        return null;
      case "plugin:opener|open_url":
        if (!String(args.url).startsWith("https://")) throw "only https addresses open";
        state.opened.push(String(args.url));
        return null;
      case "plugin:window|is_focused":
        return document.hasFocus();
      case "plugin:deep-link|get_current":
        return state.launchLinks;
    }
    if (cmd.startsWith("plugin:http|")) {
      if (!HTTP_WINDOWS.includes(options.label)) throw `Command ${cmd} not allowed by ACL`;
      const forward = (window as unknown as { __harnessHttp?: (cmd: string, args: Args) => Promise<unknown> }).__harnessHttp;
      if (!forward) throw "the harness offers no HTTP bridge";
      return forward(cmd, args);
    }
    if (cmd.startsWith("plugin:window|")) return null;
    throw `Command ${cmd} not found`;
  };

  const bridge = {
    label: options.label,
    invoke(cmd: string, payload?: unknown): Promise<unknown> {
      // The real bridge carries JSON, so channels and the like arrive in their text form.
      const args = JSON.parse(JSON.stringify(payload ?? {})) as Args;
      calls.push({ cmd, payload: args });
      return new Promise((resolve, reject) => {
        setTimeout(() => {
          try {
            const failure = state.failures[cmd];
            if (failure !== undefined) throw failure;
            const answer = cmd.startsWith("plugin:") ? plugin(cmd, args) : own[cmd]?.(args);
            if (answer === undefined && !cmd.startsWith("plugin:") && !own[cmd]) throw `Command ${cmd} not found`;
            Promise.resolve(answer).then((value) => resolve(value ?? null), reject);
          } catch (error) {
            reject(error);
          }
        }, options.delays?.[cmd] ?? 0);
      });
    },
    register(handler: (value: unknown) => void): number {
      const id = nextId++;
      handlers.set(id, handler);
      return id;
    },
    unregister(id: number): void {
      handlers.delete(id);
    },
    listen(event: string, handler: (event: { event: string; payload: unknown }) => void): number {
      const id = nextId++;
      if (!listeners.has(event)) listeners.set(event, new Map());
      listeners.get(event)?.set(id, handler);
      return id;
    },
    unlisten(event: string, id: number): void {
      listeners.get(event)?.delete(id);
    },
  };

  for (const [key, value] of Object.entries(options.storage)) localStorage.setItem(key, value);
  Object.defineProperty(window, "__TOLVO_SHELL__", { value: bridge });
  Object.defineProperty(window, "__fakeShell", {
    value: {
      calls,
      state,
      emit,
      keychain: () => keychain,
      fail: (cmd: string, text: string | null) => {
        if (text === null) delete state.failures[cmd];
        else state.failures[cmd] = text;
      },
    },
  });
  // As the shell does at document start.
  Object.freeze(Object.prototype);
}

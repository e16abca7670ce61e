import { act, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ServerInfo } from "../../api/records";
import type { Settings, StatusSnapshot } from "../../shared/nativeRecords";
import type { Account } from "../account/AccountProvider";

const commands = vi.hoisted(() => ({
  watchRoster: vi.fn(async () => undefined),
  updateSettings: vi.fn(),
  saveCaptureKeybind: vi.fn(),
  deleteCaptureKeybind: vi.fn(),
  snapshot: vi.fn(),
}));
const logs = vi.hoisted(() => ({ logError: vi.fn() }));
vi.mock("../../shared/nativeCommands", () => ({ NativeCommands: commands, openLogFolder: vi.fn(async () => undefined) }));
vi.mock("../../api/api", () => ({ API_BASE_URL: "https://api.test", api: {} }));
vi.mock("../../shared/frontendLog", () => ({ log: vi.fn(), logError: logs.logError, logNotice: vi.fn() }));

const { AccountContext } = await import("../account/AccountProvider");
const { ServerSwitcher } = await import("./ServerSwitcher");
const { ServerListPage } = await import("./ServerListPage");
const { AccountMenu } = await import("../account/AccountMenu");
const { CrashBoundary } = await import("./CrashBoundary");
const { useRosterWatch } = await import("./useRosterWatch");
const { useSettingsHandlers } = await import("./settingsHandlers");
const { joinPoll } = await import("./snapshot");
const { useSnapshot } = await import("./useSnapshot");
const { writeSequence } = await import("./writeSequence");
const { startsDrag, togglesMaximize } = await import("../titlebar/titleBarInput");

const servers = (n: number): ServerInfo[] => Array.from({ length: n }, (_, i) => ({ id: `s${i}`, name: `Server ${i}`, icon: null, tier: "staff" }));

function fakeAccount(overrides: Partial<Account>): Account {
  return {
    status: "signedIn",
    user: { id: "1", username: "ana", displayName: "Ana", avatar: null },
    servers: [],
    server: null,
    error: null,
    signIn: vi.fn(async () => undefined),
    signOut: vi.fn(),
    selectServer: vi.fn(),
    refreshServers: vi.fn(async () => undefined),
    ...overrides,
  };
}

const freshWrites = () => ({ settings: writeSequence(), keybinds: writeSequence() });

const withAccount = (account: Account, children: ReactNode) => <AccountContext.Provider value={account}>{children}</AccountContext.Provider>;

// Menus close at once, so the tests see their state and not their fade.
MotionGlobalConfig.skipAnimations = true;

beforeEach(() => vi.clearAllMocks());

describe("the server switcher", () => {
  it("opens a menu with 8 servers", async () => {
    const list = servers(8);
    const account = fakeAccount({ servers: list, server: list[0] ?? null });
    render(withAccount(account, <ServerSwitcher server={list[0] as ServerInfo} />));
    fireEvent.click(screen.getByRole("button", { name: /Server 0/ }));
    expect(screen.getAllByRole("menuitem")).toHaveLength(9);
    expect(screen.getByRole("menuitem", { name: "Server 0" })).toHaveAttribute("data-active", "true");
    fireEvent.click(screen.getByRole("menuitem", { name: "Server 3" }));
    expect(account.selectServer).toHaveBeenCalledWith("s3");
    await waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());
  });

  it("goes straight back to the list with 9", () => {
    const list = servers(9);
    const account = fakeAccount({ servers: list, server: list[0] ?? null });
    render(withAccount(account, <ServerSwitcher server={list[0] as ServerInfo} />));
    const button = screen.getByRole("button", { name: /Server 0/ });
    expect(button).toHaveAttribute("title", "All Servers");
    fireEvent.click(button);
    expect(account.selectServer).toHaveBeenCalledWith(null);
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });
});

describe("the server list screen", () => {
  const dept = (id: string, main: string, name: string): ServerInfo => ({
    id,
    name: `guild ${id}`,
    icon: null,
    tier: "staff",
    network: { role: "department", name, mainGuildId: main },
  });

  it.each([
    ["one server", servers(1), ["1 server"], []],
    ["two servers", servers(2), ["2 servers"], []],
    ["a main server with one department", [servers(1)[0] as ServerInfo, dept("d", "s0", "Fire")], ["With departments"], ["Main server · 1 department"]],
    [
      "both kinds",
      [...servers(2), dept("d1", "s1", "Fire"), dept("d2", "s1", "Police")],
      ["Servers", "With departments"],
      ["Main server · 2 departments"],
    ],
  ])("with %s labels its sections", (_name, list, sections, lines) => {
    render(withAccount(fakeAccount({ servers: list }), <ServerListPage />));
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual(sections);
    for (const line of lines) expect(screen.getByText(line)).toBeInTheDocument();
  });

  it("shows placeholders, the empty card and the account's error", () => {
    const view = render(withAccount(fakeAccount({ servers: null }), <ServerListPage />));
    expect(document.querySelectorAll(".tolvo-server-placeholder")).toHaveLength(3);
    view.rerender(withAccount(fakeAccount({ servers: [], error: "Tolvo could not be reached." }), <ServerListPage />));
    expect(screen.getByText("No servers yet")).toBeInTheDocument();
    expect(screen.getByText("Tolvo could not be reached.")).toBeInTheDocument();
  });
});

describe("the account menu", () => {
  it.each([
    ["with a server and a settings place", true, true, ["Settings", "Your Servers", "Sign Out"]],
    ["on the server list without settings", false, false, ["Sign Out"]],
  ])("offers its entries %s", (_name, selected, settings, entries) => {
    const list = servers(1);
    const account = fakeAccount({ servers: list, server: selected ? (list[0] ?? null) : null });
    render(withAccount(account, <AccountMenu onSettings={settings ? vi.fn() : undefined} />));
    fireEvent.click(screen.getByRole("button", { name: "Account" }));
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(entries);
    fireEvent.click(screen.getByRole("menuitem", { name: "Sign Out" }));
    expect(account.signOut).toHaveBeenCalled();
  });

  it("closes on Escape and on a press outside", async () => {
    render(withAccount(fakeAccount({}), <AccountMenu />));
    const button = screen.getByRole("button", { name: "Account" });
    fireEvent.click(button);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(button).toHaveAttribute("aria-expanded", "false");
    await waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-expanded", "true");
    fireEvent.pointerDown(document.body);
    expect(button).toHaveAttribute("aria-expanded", "false");
  });
});

describe("page-wide pieces of the router", () => {
  it("watches the selected server's roster and clears it on sign-out", () => {
    const list = servers(1);
    const { rerender } = renderHook(() => useRosterWatch(), {
      wrapper: ({ children }) => withAccount(fakeAccount({ servers: list, server: list[0] ?? null }), children),
    });
    expect(commands.watchRoster).toHaveBeenLastCalledWith("https://api.test", "s0");
    rerender();
    expect(commands.watchRoster).toHaveBeenCalledTimes(1);
  });

  it("sends null when signed out", () => {
    renderHook(() => useRosterWatch(), { wrapper: ({ children }) => withAccount(fakeAccount({ status: "signedOut", servers: null }), children) });
    expect(commands.watchRoster).toHaveBeenLastCalledWith("https://api.test", null);
  });

  it("keeps the held snapshot when the reply is the same", () => {
    const held = { version: "1", settings: { behaviour: { dingVolume: 60 } }, keybinds: { capture: [], global: [] } } as unknown as StatusSnapshot;
    const same = JSON.parse(JSON.stringify(held)) as StatusSnapshot;
    const changed = { ...same, version: "2" };
    const fresh = { settings: true, keybinds: true };
    expect(joinPoll(held, same, fresh)).toBe(held);
    const joined = joinPoll(held, changed, fresh);
    expect(joined).toEqual(changed);
    expect(joined.settings).toBe(held.settings);
    expect(joinPoll(null, same, fresh)).toBe(same);
  });

  it("sends no shortcut without a combination, and toasts a failed change with the command's text", async () => {
    const toast = vi.fn();
    const refreshSnapshot = vi.fn();
    const { result } = renderHook(() => useSettingsHandlers({ setSnapshot: vi.fn(), setConflict: vi.fn(), refreshSnapshot, toast, writes: freshWrites() }));
    result.current.onSaveCapture("kb", "");
    expect(commands.saveCaptureKeybind).not.toHaveBeenCalled();

    commands.deleteCaptureKeybind.mockRejectedValue("That shortcut is in use. (E_KEYBIND)");
    commands.updateSettings.mockRejectedValue(new Error("bridge gone"));
    await act(async () => {
      result.current.onDeleteCapture("kb");
      result.current.onPatch({} as Settings);
    });
    expect(toast.mock.calls).toEqual([
      [{ kind: "error", title: "That shortcut wasn't removed", body: "That shortcut is in use. (E_KEYBIND)" }],
      [{ kind: "error", title: "That setting wasn't saved", body: "Tolvo Dunmo could not save that change." }],
    ]);
    expect(refreshSnapshot).toHaveBeenCalledTimes(1);
  });

  it("applies only the newest settings reply", async () => {
    let snapshot = { settings: { v: 0 } } as unknown as StatusSnapshot;
    const setSnapshot = (update: StatusSnapshot | null | ((held: StatusSnapshot | null) => StatusSnapshot | null)) => {
      snapshot = (typeof update === "function" ? update(snapshot) : update) as StatusSnapshot;
    };
    const answers: ((value: unknown) => void)[] = [];
    commands.updateSettings.mockImplementation(() => new Promise((resolve) => answers.push(resolve)));
    const { result } = renderHook(() => useSettingsHandlers({ setSnapshot: setSnapshot as never, setConflict: vi.fn(), refreshSnapshot: vi.fn(), toast: vi.fn(), writes: freshWrites() }),
    );
    result.current.onPatch({ v: 1 } as unknown as Settings);
    result.current.onPatch({ v: 2 } as unknown as Settings);
    await act(async () => {
      answers[1]?.({ v: 2 });
      answers[0]?.({ v: 1 });
    });
    expect(snapshot.settings).toEqual({ v: 2 });
  });

  it("never lets a poll sent before a write, or answered while one is out, put back older settings or shortcuts", async () => {
    const stored = (volume: number, combo: string) =>
      ({ version: "1", settings: { behaviour: { dingVolume: volume } }, keybinds: { capture: [{ combo }], global: [] } }) as unknown as StatusSnapshot;
    const polls: ((value: StatusSnapshot) => void)[] = [];
    const writes: ((value: unknown) => void)[] = [];
    commands.snapshot.mockImplementation(() => new Promise((resolve) => polls.push(resolve)));
    commands.updateSettings.mockImplementation(() => new Promise((resolve) => writes.push(resolve)));
    commands.saveCaptureKeybind.mockImplementation(() => new Promise((resolve) => writes.push(resolve)));
    const { result } = renderHook(() => {
      const held = useSnapshot();
      const handlers = useSettingsHandlers({ ...held, setConflict: vi.fn(), toast: vi.fn() });
      return { held, handlers };
    });
    await act(async () => polls.shift()?.(stored(60, "A")));
    expect(result.current.held.snapshot?.settings.behaviour.dingVolume).toBe(60);

    const early = act(async () => result.current.held.refreshSnapshot());
    await early;
    await act(async () => {
      result.current.handlers.onPatch({ behaviour: { dingVolume: 80 } } as unknown as Settings);
      result.current.handlers.onSaveCapture("kb", "B");
    });
    await act(async () => polls.shift()?.({ ...stored(60, "A"), version: "2" }));
    expect(result.current.held.snapshot?.version).toBe("2");
    expect(result.current.held.snapshot?.settings.behaviour.dingVolume).toBe(80);

    await act(async () => result.current.held.refreshSnapshot());
    await act(async () => polls.shift()?.(stored(60, "A")));
    expect(result.current.held.snapshot?.settings.behaviour.dingVolume).toBe(80);

    await act(async () => {
      writes.shift()?.({ behaviour: { dingVolume: 80 } });
      writes.shift()?.({ keybinds: { capture: [{ combo: "B" }], global: [] }, conflict: false });
    });
    expect(result.current.held.snapshot?.keybinds.capture[0]?.combo).toBe("B");
    await act(async () => result.current.held.refreshSnapshot());
    await act(async () => polls.shift()?.(stored(80, "B")));
    expect(result.current.held.snapshot?.settings.behaviour.dingVolume).toBe(80);
  });
});

describe("the title bar and the crash screen", () => {
  it("drags on a single primary press outside controls and maximizes only off macOS", () => {
    const bar = document.createElement("header");
    const button = document.createElement("button");
    bar.append(button);
    expect(startsDrag({ buttons: 1, detail: 1, target: bar })).toBe(true);
    expect(startsDrag({ buttons: 1, detail: 2, target: bar })).toBe(false);
    expect(startsDrag({ buttons: 3, detail: 1, target: bar })).toBe(false);
    expect(startsDrag({ buttons: 1, detail: 1, target: button })).toBe(false);
    expect(togglesMaximize({ target: bar }, false)).toBe(true);
    expect(togglesMaximize({ target: bar }, true)).toBe(false);
    expect(togglesMaximize({ target: button }, false)).toBe(false);
  });

  it("replaces the page with the crash screen and logs where it broke", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    function Broken(): ReactNode {
      throw new Error("roster was undefined");
    }
    render(
      <CrashBoundary>
        <Broken />
      </CrashBoundary>,
    );
    expect(screen.getByRole("heading", { name: "Something broke." })).toBeInTheDocument();
    expect(screen.getByText("roster was undefined")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Reload Tolvo Dunmo" })).toBeInTheDocument();
    expect(logs.logError).toHaveBeenCalledWith("render", expect.any(Error), expect.stringMatching(/^Tolvo Dunmo crashed in .*Broken/));
  });
});

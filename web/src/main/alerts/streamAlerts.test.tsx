import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LiveEvent } from "../../api/eventFrames";
import type { ServerInfo } from "../../api/records";
import type { CustomAlert } from "../../shared/nativeRecords";
import { installShellBridge, type InstalledBridge } from "../../../test/shellBridge";
import { AccountContext } from "../account/AccountProvider";
import { LiveFeedProvider } from "../live/LiveFeedProvider";
import type { LiveStreamSource } from "../live/liveConnection";
import { account, SERVER } from "../modpanel/panel.fixture";
import { ToastProvider } from "../toasts/ToastProvider";
import { streamAlert } from "./streamAlert";
import { useAlertSounds } from "./useAlertSounds";
import { useDesktopAlerts } from "./useDesktopAlerts";
import { useStreamAlerts } from "./useStreamAlerts";

const sounds = vi.hoisted(() => ({ playDing: vi.fn(), playModCallChime: vi.fn() }));
vi.mock("./alertSounds", () => sounds);

const BOB_ALERT: CustomAlert = { id: "al_1", kind: "join", value: "Builder_Bob", enabled: true, guildId: "100", server: "Main" };
const DEPARTMENT: ServerInfo = { id: "100", name: "Fire Dept", icon: null, tier: "staff", network: { role: "department", name: "River City", mainGuildId: "1" } };

describe("streamAlert", () => {
  const modcall = (call: unknown): LiveEvent => ({ event: "modcall", data: { call } });

  it.each([
    ["a named caller", { caller: { username: "Rex", id: 5 } }, "Rex needs a moderator"],
    ["a caller known by id", { caller: { username: "", id: 5 } }, "Player 5 needs a moderator"],
    ["a caller with id 0", { caller: { id: 0 } }, "Someone needs a moderator"],
    ["a call without caller", {}, "Someone needs a moderator"],
    ["an empty moderator", { caller: { username: "Rex" }, moderator: "" }, "Rex needs a moderator"],
  ])("names %s", (_, call, title) => {
    expect(streamAlert(modcall(call), [], "100", "Main")).toEqual({
      title,
      tone: "modcall",
      toast: { kind: "modcall", meta: "Mod call", title, source: "Main" },
    });
  });

  it("ignores an answered call and other events", () => {
    expect(streamAlert(modcall({ caller: { username: "Rex" }, moderator: { username: "Mod", id: 2 } }), [], "100", "Main")).toBeNull();
    expect(streamAlert({ event: "kill", data: {} }, [BOB_ALERT], "100", "Main")).toBeNull();
  });

  it("fires a join alert whatever the letter case, under the label, or the game without a server", () => {
    const join = (username: unknown): LiveEvent => ({ event: "join", data: { player: { username } } });
    expect(streamAlert(join("builder_BOB"), [BOB_ALERT], "100", "River City")?.toast).toEqual({
      kind: "prompt",
      meta: "Alert",
      title: "builder_BOB joined River City",
      source: "River City",
    });
    expect(streamAlert(join("Builder_Bob"), [{ ...BOB_ALERT, guildId: "" }], null, null)?.title).toBe("Builder_Bob joined the game");
    expect(streamAlert(join(undefined), [{ ...BOB_ALERT, value: "" }], "100", "Main")).toBeNull();
    expect(streamAlert(join("Builder_Bob"), [{ ...BOB_ALERT, enabled: false }], "100", "Main")).toBeNull();
  });
});

function Hooks({ alerts, alertSounds, desktop }: { alerts: CustomAlert[]; alertSounds: boolean; desktop: boolean }) {
  useStreamAlerts(alerts);
  useAlertSounds(alertSounds, 60);
  useDesktopAlerts(desktop);
  return null;
}

let bridge: InstalledBridge;
let focused: boolean;

function scene(server: ServerInfo = SERVER) {
  let deliver: (event: LiveEvent) => void = () => undefined;
  const source: LiveStreamSource = {
    stream: (_server, onEvent) => {
      deliver = onEvent;
      return { close: () => undefined };
    },
    resume: () => undefined,
  };
  const tree = (alerts: CustomAlert[], alertSounds: boolean, desktop: boolean) => (
    <AccountContext.Provider value={account(server)}>
      <ToastProvider>
        <LiveFeedProvider source={source}>
          <Hooks alerts={alerts} alertSounds={alertSounds} desktop={desktop} />
        </LiveFeedProvider>
      </ToastProvider>
    </AccountContext.Provider>
  );
  const view = render(tree([BOB_ALERT], true, true));
  return {
    show: (alerts: CustomAlert[], alertSounds: boolean, desktop: boolean) => view.rerender(tree(alerts, alertSounds, desktop)),
    send: (event: string, data: unknown) => act(() => deliver({ event, data })),
  };
}

const notifications = () => bridge.invoke.mock.calls.filter(([cmd]) => cmd === "notify").map(([, payload]) => payload);
const cards = () =>
  [...document.querySelectorAll(".tolvo-toast")].map((card) => ({
    title: card.querySelector(".tolvo-toast-title")?.textContent,
    count: card.querySelector(".tolvo-toast-count")?.textContent ?? "1",
  }));

beforeEach(() => {
  bridge = installShellBridge();
  focused = false;
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
  sounds.playDing.mockClear();
  sounds.playModCallChime.mockClear();
});
afterEach(() => {
  bridge.remove();
  vi.restoreAllMocks();
});

describe("stream alerts with sounds and desktop forwarding", () => {
  it("shows two calls by one caller as one card counting 2, chimes twice and notifies twice while unfocused", () => {
    const feed = scene(DEPARTMENT);
    feed.send("modcall", { call: { caller: { username: "Rex", id: 5 } } });
    feed.send("modcall", { call: { caller: { username: "Rex", id: 5 } } });
    expect(cards()).toEqual([{ title: "Rex needs a moderator", count: "2" }]);
    expect(sounds.playModCallChime.mock.calls).toEqual([[60], [60]]);
    expect(notifications()).toEqual([
      { title: "Rex needs a moderator", body: null, source: "River City" },
      { title: "Rex needs a moderator", body: null, source: "River City" },
    ]);
  });

  it("sends nothing to the desktop while the window has focus, or with desktop alerts off; the toast and the ding stay", () => {
    const feed = scene();
    focused = true;
    feed.send("join", { player: { username: "Builder_Bob" } });
    focused = false;
    feed.show([BOB_ALERT], true, false);
    feed.send("join", { player: { username: "builder_bob" } });
    expect(notifications()).toEqual([]);
    expect(cards().map((card) => card.title)).toEqual(["builder_bob joined Main", "Builder_Bob joined Main"]);
    expect(sounds.playDing).toHaveBeenCalledTimes(2);
  });

  it("rings no chime with alert sounds off, but still dings for a custom alert and notifies", () => {
    const feed = scene();
    feed.show([BOB_ALERT], false, true);
    feed.send("modcall", { call: { caller: { username: "Rex" } } });
    feed.send("join", { player: { username: "Builder_Bob" } });
    expect(sounds.playModCallChime).not.toHaveBeenCalled();
    expect(sounds.playDing).toHaveBeenCalledTimes(1);
    expect(notifications()).toHaveLength(2);
  });

  it("ignores joins nobody asked for and answered calls", () => {
    const feed = scene();
    feed.send("join", { player: { username: "Someone_Else" } });
    feed.send("modcall", { call: { caller: { username: "Rex" }, moderator: { username: "Mod" } } });
    expect(cards()).toEqual([]);
    expect(notifications()).toEqual([]);
  });
});

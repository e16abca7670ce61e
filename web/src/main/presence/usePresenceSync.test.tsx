import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api/api";
import type { ErlcSnapshot, ServerInfo, Shift } from "../../api/records";
import { clearCache } from "../../api/responseCache";
import { installShellBridge, type InstalledBridge } from "../../../test/shellBridge";
import { AccountContext } from "../account/AccountProvider";
import { account, SERVER } from "../modpanel/panel.fixture";
import { JOIN_KEY_POLL_MS } from "./presenceUpdate";
import { usePresenceSync } from "./usePresenceSync";

const own = vi.hoisted(() => ({ shift: null as Pick<Shift, "onBreak" | "active"> | null }));
vi.mock("../modpanel/shifts/useShiftControl", () => ({ useShiftControl: () => ({ shift: own.shift }) }));

function Sync({ rich, hide }: { rich: boolean; hide: boolean }) {
  usePresenceSync(rich, hide);
  return null;
}

const ICON_SERVER: ServerInfo = { ...SERVER, name: "River City", icon: "abc" };
const tree = (rich: boolean, hide = false, server: ServerInfo | null = ICON_SERVER) => (
  <AccountContext.Provider value={account(server)}>
    <Sync rich={rich} hide={hide} />
  </AccountContext.Provider>
);

const snapshot = (joinKey: string) => ({ status: { name: "River City", joinKey } }) as ErlcSnapshot;
const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));

let bridge: InstalledBridge;
const calls = () =>
  bridge.invoke.mock.calls
    .filter(([cmd]) => cmd === "set_presence" || cmd === "clear_presence")
    .map(([cmd, payload]) => (cmd === "clear_presence" ? "clear" : (payload as { update: { name: string; details: string; joinCode: string | null } }).update));
const DASHBOARD = { name: "Tolvo Dunmo", details: "Scrolling the Dashboard", smallImage: null, joinCode: null };

beforeEach(() => {
  vi.useFakeTimers();
  clearCache();
  own.shift = null;
  bridge = installShellBridge((cmd) => (cmd === "set_presence" ? Promise.reject(new Error("refused")) : null));
});
afterEach(() => {
  bridge.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("usePresenceSync", () => {
  it("clears at start, then follows the setting and the shift, telling only real changes", async () => {
    const erlc = vi.spyOn(api.erlc, "snapshot").mockResolvedValue(snapshot("riverjoin"));
    const view = render(tree(false));
    view.rerender(tree(true));
    view.rerender(tree(true));
    own.shift = { active: true, onBreak: false };
    view.rerender(tree(true));
    await settle();
    own.shift = { active: true, onBreak: true };
    view.rerender(tree(true));
    view.rerender(tree(false));
    view.rerender(tree(true));
    const onDuty = { name: "River City with Tolvo", details: "On Duty", smallImage: expect.stringMatching(/\/icons\/100\/abc\.png\?size=256$/) };
    expect(calls()).toEqual([
      "clear",
      DASHBOARD,
      { ...onDuty, joinCode: null },
      { ...onDuty, joinCode: "riverjoin" },
      DASHBOARD,
      "clear",
      DASHBOARD,
    ]);
    expect(erlc.mock.calls).toEqual([["100"]]);
  });

  it("reads the join code again every minute while it is shown, keeping the last one on a failure", async () => {
    own.shift = { active: true, onBreak: false };
    const erlc = vi
      .spyOn(api.erlc, "snapshot")
      .mockResolvedValueOnce(snapshot("first"))
      .mockRejectedValueOnce(new Error("down"))
      .mockResolvedValueOnce(snapshot("second"));
    render(tree(true));
    await settle();
    await act(async () => vi.advanceTimersByTimeAsync(JOIN_KEY_POLL_MS));
    await act(async () => vi.advanceTimersByTimeAsync(JOIN_KEY_POLL_MS));
    expect(erlc).toHaveBeenCalledTimes(3);
    expect(calls().map((call) => (call === "clear" ? call : call.joinCode))).toEqual([null, "first", "second"]);
  });

  it("fetches no join code while the server is hidden or without a server", async () => {
    own.shift = { active: true, onBreak: false };
    const erlc = vi.spyOn(api.erlc, "snapshot");
    const view = render(tree(true, true));
    view.rerender(tree(true, false, null));
    await settle();
    expect(erlc).not.toHaveBeenCalled();
    expect(calls()).toEqual([{ ...DASHBOARD, details: "Moderating with Tolvo" }, DASHBOARD]);
  });
});

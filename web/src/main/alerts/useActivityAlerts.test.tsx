import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import { api } from "../../api/api";
import type { Punishment, ServerInfo } from "../../api/records";
import { AccountContext } from "../account/AccountProvider";
import { account, page, punishment, SERVER, shift, USER } from "../modpanel/panel.fixture";
import { ToastProvider } from "../toasts/ToastProvider";
import { ACTIVITY_POLL_MS } from "./activityPoll";
import { subscribeAlerts, type AlertEvent } from "./alertBus";
import { useActivityAlerts, type ActivityAlertOptions } from "./useActivityAlerts";
import { customAlert } from "./alert.fixture";
import { useAlertSounds } from "./useAlertSounds";

const sounds = vi.hoisted(() => ({ playDing: vi.fn(), playModCallChime: vi.fn() }));
vi.mock("./alertSounds", () => sounds);

const KICK_ALERT = customAlert();
const OFF: ActivityAlertOptions = { punishments: false, shifts: false, volume: 60, alerts: [] };

function Hooks(options: ActivityAlertOptions) {
  useAlertSounds(true, options.volume);
  useActivityAlerts(options);
  return null;
}

interface Scene {
  options?: Partial<ActivityAlertOptions>;
  server?: ServerInfo | null;
  userId?: string;
}

function element({ options = {}, server = SERVER, userId = USER.id }: Scene) {
  return (
    <AccountContext.Provider value={{ ...account(server), user: { ...USER, id: userId } }}>
      <ToastProvider>
        <Hooks {...OFF} {...options} />
      </ToastProvider>
    </AccountContext.Provider>
  );
}

const toastTitles = () => [...document.querySelectorAll(".tolvo-toast-title")].map((title) => title.textContent);
const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));
const nextPoll = () => act(async () => vi.advanceTimersByTimeAsync(ACTIVITY_POLL_MS));

let list: MockInstance<typeof api.punishments.list>;
let active: MockInstance<typeof api.shifts.active>;
let events: AlertEvent[];
let leave: () => void;

const replyPunishments = (...items: Punishment[]) => list.mockResolvedValueOnce(page(items));

beforeEach(() => {
  vi.useFakeTimers();
  list = vi.spyOn(api.punishments, "list").mockResolvedValue(page([]));
  active = vi.spyOn(api.shifts, "active").mockResolvedValue([]);
  sounds.playDing.mockClear();
  sounds.playModCallChime.mockClear();
  events = [];
  leave = subscribeAlerts((event) => events.push(event));
});
afterEach(() => {
  leave();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("useActivityAlerts", () => {
  it("keeps the first poll silent, then raises one toast for the matching punishment and plays the two dings", async () => {
    const old = punishment("p1", 100, { type: "Kick" });
    replyPunishments(old);
    render(element({ options: { punishments: true, alerts: [KICK_ALERT] } }));
    await settle();
    expect(list).toHaveBeenCalledWith("100", { limit: 10 });
    expect(sounds.playDing).not.toHaveBeenCalled();

    replyPunishments(
      punishment("p4", 130, { type: " kick", username: "Rex", reason: "RDM" }),
      punishment("p3", 120, { type: "Warning" }),
      punishment("p2", 110, { type: "Ban" }),
      old,
    );
    await nextPoll();
    expect(toastTitles()).toEqual(["Rex was given a  kick in Main"]);
    expect(events.map(({ title, detail, tone, source }) => ({ title, detail, tone, source }))).toEqual([
      { title: "Rex was given a  kick in Main", detail: "RDM", tone: "custom", source: "Main" },
    ]);
    // the custom alert's ding and the poll's, together
    expect(sounds.playDing.mock.calls).toEqual([[60], [60]]);
  });

  it("never counts the user's own punishments or own shift start", async () => {
    render(element({ options: { punishments: true, shifts: true, alerts: [KICK_ALERT] } }));
    await settle();
    replyPunishments(punishment("mine", 200, { type: "Kick", moderatorId: USER.id }));
    active.mockResolvedValueOnce([shift(USER.id)]);
    await nextPoll();
    expect(events).toEqual([]);
    expect(sounds.playDing).not.toHaveBeenCalled();
  });

  it("dings once for two people going on shift, and asks for no punishments when nothing wants them", async () => {
    render(element({ options: { shifts: true, alerts: [{ ...KICK_ALERT, guildId: "200" }] } }));
    await settle();
    active.mockResolvedValueOnce([shift("7"), shift("8")]);
    await nextPoll();
    expect(sounds.playDing.mock.calls).toEqual([[60]]);
    expect(list).not.toHaveBeenCalled();
  });

  it("asks for punishments for an enabled custom alert alone, and then only matches make anything", async () => {
    render(element({ options: { alerts: [KICK_ALERT] } }));
    await settle();
    expect(active).not.toHaveBeenCalled();
    replyPunishments(punishment("p1", 100, { type: "Warning" }));
    await nextPoll();
    expect(list).toHaveBeenCalledTimes(2);
    expect(sounds.playDing).not.toHaveBeenCalled();
  });

  it("does nothing without a server or with nothing switched on", async () => {
    const { rerender } = render(element({ server: null, options: { punishments: true, shifts: true } }));
    rerender(element({ options: {} }));
    await nextPoll();
    expect(list).not.toHaveBeenCalled();
    expect(active).not.toHaveBeenCalled();
  });

  it.each([
    ["server", { server: { ...SERVER, id: "200" } }],
    ["user", { userId: "9" }],
    ["ding switch", { options: { punishments: true, shifts: false } }],
  ] as [string, Scene][])("starts over silently when the %s changes", async (_, change) => {
    const scene: Scene = { options: { punishments: true, shifts: true } };
    const { rerender } = render(element(scene));
    await settle();
    list.mockClear();
    replyPunishments(punishment("new", 500, { type: "Warning" }));
    rerender(element({ ...scene, ...change }));
    await settle();
    expect(list).toHaveBeenCalledTimes(1);
    expect(sounds.playDing).not.toHaveBeenCalled();
  });

  it("drops the results of a poll that settles after its loop stopped", async () => {
    let answer: (value: ReturnType<typeof page>) => void = () => undefined;
    list.mockResolvedValueOnce(page([])).mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    list.mockResolvedValueOnce(page([]));
    const scene: Scene = { options: { punishments: true, alerts: [KICK_ALERT] } };
    const { rerender } = render(element(scene));
    await settle();
    await act(async () => vi.advanceTimersByTimeAsync(ACTIVITY_POLL_MS));
    rerender(element({ ...scene, server: { ...SERVER, id: "200" } }));
    await act(async () => answer(page([punishment("late", 900, { type: "Kick" })])));
    await settle();
    expect(events).toEqual([]);
    expect(sounds.playDing).not.toHaveBeenCalled();
  });

  it("keeps the last good set across a failed poll, and does not take an older record sliding into view for new", async () => {
    const ten = (newest: number) => Array.from({ length: 10 }, (_, index) => punishment(`p${newest - index}`, newest - index));
    replyPunishments(...ten(300));
    render(element({ options: { punishments: true } }));
    await settle();
    list.mockRejectedValueOnce(new Error("down"));
    await nextPoll();
    // p300 was deleted, so the older p290 is among the ten newest now: nothing new
    replyPunishments(...ten(299));
    await nextPoll();
    expect(sounds.playDing).not.toHaveBeenCalled();
    // logged late with an older time, but no poll listed it before
    replyPunishments(...ten(299).slice(0, 5), punishment("late", 294.5), ...ten(294).slice(0, 4));
    await nextPoll();
    expect(sounds.playDing.mock.calls).toEqual([[60]]);
  });

  it("reads the alerts and the volume of the latest render without restarting", async () => {
    const { rerender } = render(element({ options: { punishments: true, volume: 60 } }));
    await settle();
    rerender(element({ options: { punishments: true, volume: 35 } }));
    replyPunishments(punishment("p1", 100));
    await nextPoll();
    expect(list).toHaveBeenCalledTimes(2);
    expect(sounds.playDing.mock.calls).toEqual([[35]]);
  });
});

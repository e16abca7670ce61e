// What the mod panel draws again when time passes: the duty clock's tick must reach only the running time,
// never the lists, forms and feed beside it (with a large roster those take a core's share to draw each
// second). The on-duty list keeps a clock of its own for the durations it shows, so it is not counted here.
import { act, screen } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api/api";
import type { ErlcSnapshot } from "../../api/records";
import { clearCache } from "../../api/responseCache";
import { mockPanelService, renderModPanel } from "./modPanel.fixture";
import { shift, USER } from "./panel.fixture";

// Each mocked module's component, counting how often its own body runs (a memoised one keeps its memo).
const { draws, countDraws } = vi.hoisted(() => {
  const draws = new Map<string, number>();
  const count = (name: string, inner: (props: object) => unknown) => (props: object) => {
    draws.set(name, (draws.get(name) ?? 0) + 1);
    return inner(props);
  };
  const countDraws = <T,>(name: string, component: T): T => {
    if (typeof component === "function") return count(name, component as (props: object) => unknown) as T;
    const memoised = component as { type: (props: object) => unknown };
    return { ...memoised, type: count(name, memoised.type) } as T;
  };
  return { draws, countDraws };
});

vi.mock("./players/PlayerList", async (original) => {
  const real = await original<typeof import("./players/PlayerList")>();
  return { ...real, PlayerList: countDraws("PlayerList", real.PlayerList) };
});
vi.mock("./logs/CreateLogForm", async (original) => {
  const real = await original<typeof import("./logs/CreateLogForm")>();
  return { ...real, CreateLogForm: countDraws("CreateLogForm", real.CreateLogForm) };
});
vi.mock("./logs/PunishmentLogList", async (original) => {
  const real = await original<typeof import("./logs/PunishmentLogList")>();
  return { ...real, PunishmentLogList: countDraws("PunishmentLogList", real.PunishmentLogList) };
});
vi.mock("./feed/GameFeed", async (original) => {
  const real = await original<typeof import("./feed/GameFeed")>();
  return { ...real, GameFeed: countDraws("GameFeed", real.GameFeed) };
});
vi.mock("./parts/SegmentedControl", async (original) => {
  const real = await original<typeof import("./parts/SegmentedControl")>();
  return { ...real, SegmentedControl: countDraws("SegmentedControl", real.SegmentedControl) };
});
vi.mock("./feed/FeedRow", async (original) => {
  const real = await original<typeof import("./feed/FeedRow")>();
  return { ...real, FeedRow: countDraws("FeedRow", real.FeedRow) };
});

const snapshot: ErlcSnapshot = {
  status: { name: "Main game", joinKey: "k" },
  players: Array.from({ length: 50 }, (_, i) => ({ id: i + 1, username: `player${i + 1}`, team: "Police", callsign: null, permission: "Normal", staff: false })),
  queue: [],
  headshots: Object.fromEntries(Array.from({ length: 50 }, (_, i) => [String(i + 1), `https://images.test/${i + 1}.png`])),
  killLogs: Array.from({ length: 40 }, (_, i) => ({ at: 1_767_268_000 - i * 10, killer: { id: i + 1, username: `player${i + 1}` }, killed: { id: i + 2, username: `player${i + 2}` } })),
};

// Entry animations end at once, and the watch starts a second after the first draw: the segment pill's layout
// animation settles over a few frames, and on a busy machine its last frame fell in the watched ticks.
MotionGlobalConfig.skipAnimations = true;

const advance = (ms: number) => act(async () => vi.advanceTimersByTimeAsync(ms));
const drawnParts = () => Object.fromEntries(draws);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-01-01T12:00:00.500Z"));
  const startedAt = Date.parse("2026-01-01T11:00:00Z") / 1000;
  mockPanelService({ snapshot, ownShifts: [shift(USER.id, { startedAt })] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  clearCache();
  draws.clear();
});

describe("ModPanel on duty", () => {
  it("redraws the running time on each tick of the duty clock, and none of the lists and forms", async () => {
    renderModPanel();
    await advance(0);
    await advance(100);
    expect(screen.getByRole("region", { name: "Your Shift" })).toHaveTextContent("On Duty 1:00:00");
    expect(drawnParts()).toEqual({ PlayerList: expect.any(Number), CreateLogForm: expect.any(Number), PunishmentLogList: expect.any(Number), GameFeed: expect.any(Number), SegmentedControl: expect.any(Number), FeedRow: 40 });
    await advance(1_000);
    draws.clear();
    const changed: Node[] = [];
    const watcher = new MutationObserver((records) => changed.push(...records.map((record) => record.target)));
    watcher.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });

    await advance(3_000);

    expect(screen.getByRole("region", { name: "Your Shift" })).toHaveTextContent("On Duty 1:00:04");
    expect(drawnParts()).toEqual({});
    // Only the running time's own box changes, so the page lays out and repaints that box alone.
    watcher.disconnect();
    expect(changed.length).toBeGreaterThan(0);
    expect(changed.filter((node) => !node.parentElement?.classList.contains("tolvo-running-time-text"))).toEqual([]);
  });

  it("redraws none of the lists and forms when a refresh brings the same snapshot", async () => {
    const { emit } = renderModPanel();
    await advance(0);
    await advance(100);
    const fetched = vi.mocked(api.erlc.snapshot).mock.calls.length;
    draws.clear();

    act(() => emit({ event: "join", data: {} }));
    await advance(2_000);

    expect(vi.mocked(api.erlc.snapshot).mock.calls.length).toBe(fetched + 1);
    expect(drawnParts()).toEqual({});
  });

  // The feed's kind filter is left alone too: its pill is a shared-layout element, and each draw of it has the
  // animation library measure the page's layout.
  it("draws only the new line of the feed when a live event brings one more log", async () => {
    const { emit } = renderModPanel();
    await advance(0);
    await advance(100);
    const killed = { at: 1_767_268_100, killer: { id: 7, username: "player7" }, killed: { id: 9, username: "player9" } };
    vi.mocked(api.erlc.snapshot).mockImplementation(async () => structuredClone({ ...snapshot, killLogs: [killed, ...(snapshot.killLogs ?? [])] }));
    draws.clear();

    act(() => emit({ event: "kill", data: {} }));
    await advance(2_000);

    expect(document.querySelectorAll("[data-test=feed-text]")).toHaveLength(41);
    expect(drawnParts()).toEqual({ GameFeed: 1, FeedRow: 1 });
  });
});

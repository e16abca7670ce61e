import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api/api";
import type { ErlcSnapshot } from "../../api/records";
import { clearCache } from "../../api/responseCache";
import { mockPanelService, renderModPanel } from "./modPanel.fixture";

const snapshot: ErlcSnapshot = {
  status: { name: "Main game", joinKey: "k" },
  players: [
    { id: 7, username: "ana", team: "Fire", callsign: null, permission: "Normal", staff: false },
    { id: 8, username: "Ana", team: "Police", callsign: "12", permission: "Normal", staff: false },
  ],
  queue: [],
  headshots: {},
};

const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  mockPanelService({ snapshot });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  clearCache();
});

describe("ModPanel", () => {
  it("turns a burst of live events into one snapshot refresh 1.5 s after the first, and heartbeats into none", async () => {
    const { emit } = renderModPanel();
    await flush();
    const calls = () => vi.mocked(api.erlc.snapshot).mock.calls.length;
    const before = calls();
    act(() => emit({ event: "heartbeat", data: null }));
    await act(async () => vi.advanceTimersByTimeAsync(2_000));
    expect(calls()).toBe(before);
    for (let i = 0; i < 10; i++) {
      act(() => emit({ event: "join", data: { i } }));
      await act(async () => vi.advanceTimersByTimeAsync(100));
    }
    expect(calls()).toBe(before);
    await act(async () => vi.advanceTimersByTimeAsync(500));
    expect(calls()).toBe(before + 1);
  });

  it("opens the card with the snapshot player spelled exactly like the choice", async () => {
    renderModPanel();
    await flush();
    expect(screen.getByRole("heading", { name: "2 players in game" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: /^Ana\s*Law Enforcement/ }));
    await flush();
    const card = screen.getByRole("dialog", { name: "Ana record" });
    expect(card).toHaveTextContent("Police");
    expect(card).not.toHaveTextContent("Fire");
  });
});

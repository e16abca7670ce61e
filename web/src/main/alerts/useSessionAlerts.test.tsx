import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import { api } from "../../api/api";
import type { ActiveSession, ServerInfo } from "../../api/records";
import { clearCache } from "../../api/responseCache";
import { AccountContext } from "../account/AccountProvider";
import { account, SERVER } from "../modpanel/panel.fixture";
import { ToastProvider } from "../toasts/ToastProvider";
import { subscribeAlerts } from "./alertBus";
import { SESSION_POLL_MS } from "./sessionWatch";
import { useSessionAlerts } from "./useSessionAlerts";

const OTHER: ServerInfo = { ...SERVER, id: "200", name: "Other" };

function Hooks() {
  useSessionAlerts();
  return null;
}

const tree = (server: ServerInfo | null) => (
  <AccountContext.Provider value={account(server)}>
    <ToastProvider>
      <Hooks />
    </ToastProvider>
  </AccountContext.Provider>
);

const session = (state: string, id = "s1"): ActiveSession => ({ id, state });
const titles = () => [...document.querySelectorAll(".tolvo-toast")].map((card) => [card.querySelector(".tolvo-toast-meta")?.textContent, card.querySelector(".tolvo-toast-title")?.textContent]);
const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));
const nextPoll = () => act(async () => vi.advanceTimersByTimeAsync(SESSION_POLL_MS));

let active: MockInstance<typeof api.sessions.active>;

beforeEach(() => {
  vi.useFakeTimers();
  clearCache();
  active = vi.spyOn(api.sessions, "active");
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("useSessionAlerts", () => {
  it("tells of a vote and then a session, and nothing when it ends; no alert event", async () => {
    const events: unknown[] = [];
    const leave = subscribeAlerts((event) => events.push(event));
    active.mockResolvedValueOnce(null).mockResolvedValueOnce(session("poll")).mockResolvedValueOnce(session("active")).mockResolvedValueOnce(null);
    render(tree(SERVER));
    await settle();
    expect(titles()).toEqual([]);
    await nextPoll();
    await nextPoll();
    await nextPoll();
    expect(titles()).toEqual([
      ["Main", "A session vote has started"],
      ["Main", "A session has started"],
    ]);
    expect(document.querySelector(".tolvo-toast-body")?.textContent).toBe("Staff are needed in game.");
    expect(events).toEqual([]);
    leave();
  });

  it("reads a failed request as no reading, so a running session does not start again", async () => {
    active.mockResolvedValueOnce(session("active")).mockRejectedValueOnce(new Error("down")).mockResolvedValueOnce(session("active"));
    render(tree(SERVER));
    await settle();
    await nextPoll();
    await nextPoll();
    expect(active).toHaveBeenCalledTimes(3);
    expect(titles()).toEqual([]);
  });

  it("takes the first reading after a server switch as the baseline", async () => {
    active.mockResolvedValueOnce(null).mockResolvedValueOnce(session("active", "s9"));
    const view = render(tree(SERVER));
    await settle();
    view.rerender(tree(OTHER));
    await settle();
    expect(active.mock.calls).toEqual([["100"], ["200"]]);
    expect(titles()).toEqual([]);
  });

  it("asks for nothing without a server", async () => {
    render(tree(null));
    await nextPoll();
    expect(active).not.toHaveBeenCalled();
  });
});

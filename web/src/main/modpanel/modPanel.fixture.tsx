// The whole mod panel on the test server, as its component tests draw it: a service that answers every
// request the panel makes, and a live stream the test feeds by hand.
import { render } from "@testing-library/react";
import { vi } from "vitest";
import { api } from "../../api/api";
import type { LiveEvent } from "../../api/eventFrames";
import type { ErlcSnapshot, Shift } from "../../api/records";
import { AccountContext } from "../account/AccountProvider";
import { LiveFeedProvider } from "../live/LiveFeedProvider";
import { ToastProvider } from "../toasts/ToastProvider";
import { ModPanel } from "./ModPanel";
import { account, SERVER } from "./panel.fixture";

export interface PanelService {
  snapshot: ErlcSnapshot;
  // The user's own shifts (the duty clock runs for an active one).
  ownShifts?: Shift[];
}

// Every reply is parsed afresh, as the service's are.
export function mockPanelService({ snapshot, ownShifts = [] }: PanelService): void {
  vi.spyOn(window, "scrollTo").mockImplementation(() => undefined);
  vi.spyOn(api.erlc, "snapshot").mockImplementation(async () => structuredClone(snapshot));
  vi.spyOn(api.erlc, "players").mockResolvedValue([]);
  vi.spyOn(api.shifts, "active").mockResolvedValue([]);
  vi.spyOn(api.shifts, "forUser").mockResolvedValue({ items: ownShifts, page: null });
  vi.spyOn(api.shifts, "types").mockResolvedValue([{ name: "Patrol" }]);
  vi.spyOn(api.punishments, "types").mockResolvedValue([{ name: "Warning" }]);
  vi.spyOn(api.punishments, "list").mockResolvedValue({ items: [], page: null });
  vi.spyOn(api.map, "get").mockRejectedValue(new Error("no map"));
  vi.spyOn(api.roblox, "headshots").mockResolvedValue({});
  vi.spyOn(api.playtime, "player").mockRejectedValue(new Error("none"));
}

// Draws the panel; `emit` hands a live event to whoever listens to the stream at that moment.
export function renderModPanel() {
  let listener: (event: LiveEvent) => void = () => undefined;
  const source = {
    stream: (_server: string, onEvent: (event: LiveEvent) => void) => {
      listener = onEvent;
      return { close: () => undefined };
    },
    resume: () => undefined,
  };
  const view = render(
    <AccountContext.Provider value={account()}>
      <ToastProvider>
        <LiveFeedProvider source={source}>
          <ModPanel server={SERVER} focus={null} onFocused={vi.fn()} />
        </LiveFeedProvider>
      </ToastProvider>
    </AccountContext.Provider>,
  );
  return { ...view, emit: (event: LiveEvent) => listener(event) };
}

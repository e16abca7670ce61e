import { act, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { LiveEvent } from "../../api/eventFrames";
import type { ServerInfo } from "../../api/records";
import type { Account } from "../account/AccountProvider";

vi.mock("../../api/api", () => ({ api: {} }));
vi.mock("../../shared/frontendLog", () => ({ log: vi.fn(), logError: vi.fn(), logNotice: vi.fn() }));
const { AccountContext } = await import("../account/AccountProvider");
const { LiveFeedProvider, useLiveEvents, useLiveFeedStatus } = await import("./LiveFeedProvider");
type Source = NonNullable<Parameters<typeof LiveFeedProvider>[0]["source"]>;

const SERVERS: ServerInfo[] = ["A", "B"].map((id) => ({ id, name: id, icon: null, tier: "staff" }));

function harness() {
  const opened: { server: string; onEvent: (event: LiveEvent) => void; closed: boolean }[] = [];
  const source: Source = {
    stream(server, onEvent) {
      const stream = { server, onEvent, closed: false };
      opened.push(stream);
      return { close: () => (stream.closed = true) };
    },
    resume: vi.fn(),
  };
  const seen: string[] = [];
  let status = { expected: false, connected: false };
  function Probe({ name, fail = false }: { name: string; fail?: boolean }) {
    status = useLiveFeedStatus();
    useLiveEvents((event) => {
      if (fail) throw new Error("subscriber broke");
      seen.push(`${name}:${event.event}`);
    });
    return null;
  }
  const tree = (signedIn: boolean, serverId: string | null) => (
    <AccountContext.Provider
      value={{ status: signedIn ? "signedIn" : "signedOut", server: SERVERS.find((s) => s.id === serverId) ?? null } as Account}
    >
      <LiveFeedProvider source={source}>
        <Probe name="broken" fail />
        <Probe name="panel" />
      </LiveFeedProvider>
    </AccountContext.Provider>
  );
  const view = render(tree(true, null));
  return {
    opened,
    seen,
    status: () => status,
    show: (signedIn: boolean, serverId: string | null) => view.rerender(tree(signedIn, serverId)),
    send: (event: string) => act(() => opened[opened.length - 1]?.onEvent({ event, data: {} })),
  };
}

describe("the live feed", () => {
  it("opens no stream without a selected server, then one per selected server, connected once it delivers", () => {
    const feed = harness();
    expect(feed.opened).toHaveLength(0);
    expect(feed.status()).toEqual({ expected: false, connected: false });

    feed.show(true, "A");
    expect(feed.opened.map((s) => s.server)).toEqual(["A"]);
    expect(feed.status()).toEqual({ expected: true, connected: false });
    feed.send("error");
    expect(feed.status().connected).toBe(false);
    feed.send("heartbeat");
    expect(feed.status()).toEqual({ expected: true, connected: true });

    feed.show(true, "B");
    expect(feed.opened[0]?.closed).toBe(true);
    expect(feed.status()).toEqual({ expected: true, connected: false });
    feed.show(true, "A");
    expect(feed.status().connected).toBe(false);

    feed.show(false, "A");
    expect(feed.opened.every((s) => s.closed)).toBe(true);
    expect(feed.status()).toEqual({ expected: false, connected: false });
  });

  it("hands every event to every subscriber, past one that throws", () => {
    const feed = harness();
    feed.show(true, "A");
    feed.send("join");
    feed.send("error");
    expect(feed.seen).toEqual(["panel:join", "panel:error"]);
  });
});

import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ServerInfo } from "../../api/records";
import type { DownloadEvent } from "../../shared/nativeRecords";
import type { Account } from "../account/AccountProvider";

const commands = vi.hoisted(() => ({ checkUpdate: vi.fn(), installUpdate: vi.fn(), watchRoster: vi.fn() }));
vi.mock("../../shared/nativeCommands", () => ({ NativeCommands: commands }));
vi.mock("../../shared/opener", () => ({ openUrl: vi.fn(async () => undefined) }));

const { AccountContext } = await import("../account/AccountProvider");
const { LiveFeedStatusContext } = await import("../live/LiveFeedProvider");
const { BootScreen } = await import("./BootScreen");
const { bannerText, bootStatusText } = await import("./bootTexts");
const { progressTracker } = await import("./updateFlow");

const SERVERS: ServerInfo[] = [
  { id: "A", name: "Alpha", icon: null, tier: "staff" },
  { id: "B", name: "Bravo", icon: null, tier: "staff" },
];

function account(serverId: string | null): Account {
  return {
    status: serverId === undefined ? "signedOut" : "signedIn",
    user: { id: "1", username: "ana", displayName: null, avatar: null },
    servers: SERVERS,
    server: SERVERS.find((server) => server.id === serverId) ?? null,
    error: null,
    signIn: async () => undefined,
    signOut: () => undefined,
    selectServer: () => undefined,
    refreshServers: async () => undefined,
  };
}

function renderBoot(serverId: string | null, connected = false) {
  const tree = (id: string | null, live: boolean) => (
    <AccountContext.Provider value={account(id)}>
      <LiveFeedStatusContext.Provider value={{ expected: id !== null, connected: id !== null && live }}>
        <BootScreen>
          <p>behind</p>
        </BootScreen>
      </LiveFeedStatusContext.Provider>
    </AccountContext.Provider>
  );
  const view = render(tree(serverId, connected));
  return { rerender: (id: string | null, live: boolean) => view.rerender(tree(id, live)) };
}

const cover = () => screen.queryByRole("status");
// In steps, so that React renders and runs the effects that a timer's update schedules.
async function advance(ms: number): Promise<void> {
  for (let left = ms; left > 0; left -= 25) await act(async () => void (await vi.advanceTimersByTimeAsync(Math.min(25, left))));
}
const answerLater = <T,>(value: T, ms: number) => () => new Promise<T>((resolve) => setTimeout(() => resolve(value), ms));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date", "performance", "requestAnimationFrame", "cancelAnimationFrame"] });
  commands.checkUpdate.mockReset();
  commands.installUpdate.mockReset();
  window.matchMedia = vi.fn(() => ({ matches: true, addEventListener: vi.fn(), removeEventListener: vi.fn(), addListener: vi.fn(), removeListener: vi.fn() })) as never;
});
afterEach(() => vi.useRealTimers());

describe("the boot cover", () => {
  it.each([
    ["signed in without a server", null, false, 900],
    ["with a server whose stream delivered", "A", true, 900],
    ["with a server whose stream never delivers", "A", false, 5_100],
  ])("leaves on time %s, the check answering no update after 100 ms", async (_name, serverId, connected, leavesAt) => {
    commands.checkUpdate.mockImplementation(answerLater(null, 100));
    renderBoot(serverId, connected);
    expect(cover()).toBeInTheDocument();
    expect(screen.getByText("behind")).toBeInTheDocument();
    await advance(leavesAt - 1);
    expect(cover()).toBeInTheDocument();
    await advance(400);
    expect(cover()).not.toBeInTheDocument();
  });

  it("loads after 6 s when the check hangs, and a late answer changes nothing", async () => {
    commands.checkUpdate.mockImplementation(answerLater("9.9.9", 8_000));
    renderBoot(null);
    await advance(5_999);
    expect(cover()).toHaveAccessibleName("Checking for updates");
    await advance(400);
    expect(cover()).not.toBeInTheDocument();
    await advance(5_000);
    expect(commands.installUpdate).not.toHaveBeenCalled();
  });

  it("installs a found update with progress and keeps the application out of reach", async () => {
    commands.checkUpdate.mockResolvedValue("2.0.0");
    let send: (event: DownloadEvent) => void = () => undefined;
    commands.installUpdate.mockImplementation((onEvent: (event: DownloadEvent) => void) => {
      send = onEvent;
      return new Promise(() => undefined);
    });
    renderBoot(null);
    await advance(10);
    expect(cover()).toHaveAccessibleName("Downloading the latest version");
    act(() => send({ event: "started", total: 3_000 }));
    act(() => send({ event: "progress", downloaded: 1_000 }));
    expect(cover()).toHaveAccessibleName("Downloading the latest version · 33%");
    act(() => send({ event: "installing" }));
    expect(cover()).toHaveAccessibleName("Installing. Dunmo will reopen by itself.");
    await advance(20_000);
    expect(cover()).toBeInTheDocument();
  });

  it.each([
    ["a refused signature", "The update is not signed by us. (E_UPDATE_SIGNATURE)", true],
    ["any other failure", "Download failed. (E_UPDATE)", false],
  ])("after %s removes the page and offers the download page", async (_name, failure, rejected) => {
    commands.checkUpdate.mockResolvedValue("2.0.0");
    commands.installUpdate.mockRejectedValue(failure);
    renderBoot(null);
    await advance(10);
    expect(screen.queryByText("behind")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: /^Download from / })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Try again" }) !== null).toBe(!rejected);
    expect(cover()?.getAttribute("aria-label")).toMatch(rejected ? /can't install by itself/ : /didn't download/);
  });

  it("reads an install that comes back without restarting as no update", async () => {
    commands.checkUpdate.mockResolvedValue("2.0.0");
    commands.installUpdate.mockResolvedValue(null);
    renderBoot(null);
    await advance(1_000);
    await advance(400);
    expect(cover()).not.toBeInTheDocument();
    expect(screen.getByText("behind")).toBeInTheDocument();
  });

  it("covers a server switch until 500 ms after the new stream delivers, and not for a return to the same server", async () => {
    commands.checkUpdate.mockResolvedValue(null);
    const boot = renderBoot("A", true);
    await advance(1_000);
    expect(cover()).not.toBeInTheDocument();

    boot.rerender("B", false);
    expect(cover()).toHaveAccessibleName("Loading Bravo");
    await advance(300);
    boot.rerender("B", true);
    await advance(499);
    expect(cover()).toBeInTheDocument();
    await advance(400);
    expect(cover()).not.toBeInTheDocument();

    boot.rerender(null, false);
    boot.rerender("B", false);
    expect(cover()).not.toBeInTheDocument();
    boot.rerender("A", false);
    expect(cover()).toHaveAccessibleName("Loading Alpha");
    await advance(3_499);
    expect(cover()).toBeInTheDocument();
    await advance(400);
    expect(cover()).not.toBeInTheDocument();
  });
});

describe("update texts and progress", () => {
  it("never goes past 100% and leaves the percent out without a size", () => {
    const seen: unknown[] = [];
    const track = progressTracker((progress) => seen.push(progress));
    track({ event: "started", total: 100 });
    track({ event: "progress", downloaded: 250 });
    const unsized = progressTracker((progress) => seen.push(progress));
    unsized({ event: "started", total: null });
    unsized({ event: "progress", downloaded: 250 });
    expect(seen).toEqual([
      { kind: "downloading", percent: 100 },
      { kind: "downloading", percent: null },
    ]);
    expect(bannerText({ kind: "downloading", percent: null })).toBe("Downloading the update…");
    expect(bootStatusText({ kind: "loading" }, { switching: false, serverName: "Alpha" })).toBe("Connecting to Alpha");
    expect(bootStatusText({ kind: "loading" }, { switching: false, serverName: null })).toBe("Starting up");
  });
});

import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { keepValidSnapshotEntries, type ErlcSnapshot } from "../../../api/records";
import { buildFeed } from "./feed";
import { GameFeed } from "./GameFeed";

const snapshot = {
  status: { name: "S", joinKey: "k" },
  players: [],
  queue: [],
  headshots: {},
  killLogs: [{ at: 940, killer: { id: 1, username: "Ana" }, killed: { id: null, username: "Ghost" } }],
  commandLogs: [{ at: 930, player: { id: null, username: "Remote Server" }, command: ":m hello" }],
} satisfies ErlcSnapshot;

describe("GameFeed", () => {
  it("opens named players with ids only, and shows ages against the clock", () => {
    const onOpen = vi.fn();
    render(<GameFeed entries={buildFeed(snapshot)} headshots={{}} commands error={null} now={1_000_000} onOpen={onOpen} />);
    fireEvent.click(screen.getByRole("button", { name: "Ana" }));
    expect(onOpen).toHaveBeenCalledWith({ id: 1, username: "Ana" });
    expect(screen.queryByRole("button", { name: "Ghost" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Server" })).toBeNull();
    expect(screen.getByText(":m hello").tagName).toBe("CODE");
    expect(screen.getAllByText("1m ago")).toHaveLength(2);
  });

  it("drops the commands option and word without command logs, keeping a chosen filter", () => {
    const entries = buildFeed(snapshot);
    const { rerender } = render(<GameFeed entries={entries} headshots={{}} commands error={null} now={0} onOpen={vi.fn()} />);
    fireEvent.click(screen.getByRole("button", { name: "Commands" }));
    rerender(<GameFeed entries={buildFeed({ ...snapshot, commandLogs: null })} headshots={{}} commands={false} error={null} now={0} onOpen={vi.fn()} />);
    expect(screen.queryByRole("button", { name: "Commands" })).toBeNull();
    expect(screen.getByRole("searchbox", { name: "Search players and calls" })).toBeInTheDocument();
    expect(screen.getByText("Nothing matches")).toBeInTheDocument();
  });

  it.each([
    [null, "Snapshot failed", "No live game feed"],
    [[], null, "Nothing has happened yet"],
  ])("shows its empty states", (entries, error, text) => {
    render(<GameFeed entries={entries} headshots={{}} commands error={error} now={0} onOpen={vi.fn()} />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });
});

describe("GameFeed with player references as the service sends them", () => {
  const served = (logs: Record<string, unknown>) =>
    keepValidSnapshotEntries({ status: { name: "S", joinKey: "k" }, players: [], queue: [], headshots: {}, ...logs } as ErlcSnapshot);
  const rat = { id: 777, username: "RiverRat" };
  it.each<[string, Record<string, unknown>, string, string[]]>([
    ["an actor with an id alone", { joinLogs: [{ at: 930, player: { id: 4242 }, joined: true }] }, "Player 4242 joined the server", []],
    ["an actor with an id and a null name", { joinLogs: [{ at: 930, player: { id: 4242, username: null }, joined: false }] }, "Player 4242 left the server", []],
    ["a missing player", { joinLogs: [{ at: 930, joined: true }] }, "Server joined the server", []],
    ["a null player", { commandLogs: [{ at: 930, player: null, command: ":m hi" }] }, "Server ran the command :m hi", []],
    ["the remote server without an id", { commandLogs: [{ at: 930, player: { username: "Remote Server" }, command: ":m hi" }] }, "Server ran the command :m hi", []],
    ["a mod call without a moderator key", { modCalls: [{ at: 930, caller: rat }] }, "RiverRat called a moderator", ["RiverRat"]],
    ["a moderator with an id alone", { modCalls: [{ at: 930, caller: rat, moderator: { id: 5 } }] }, "RiverRat called a moderator, answered by Player 5", ["RiverRat"]],
    ["a named killer without an id", { killLogs: [{ at: 930, killer: { username: "Ana" }, killed: rat }] }, "Ana killed RiverRat", ["RiverRat"]],
    ["a kill of an empty victim", { killLogs: [{ at: 930, killer: rat, killed: {} }] }, "RiverRat killed Unknown player", ["RiverRat"]],
    ["a kill of a victim with an empty name", { killLogs: [{ at: 930, killer: rat, killed: { username: "" } }] }, "RiverRat killed Unknown player", ["RiverRat"]],
    ["a kill of a null victim", { killLogs: [{ at: 930, killer: rat, killed: null }] }, "RiverRat killed Unknown player", ["RiverRat"]],
    ["a kill by a nameless killer", { killLogs: [{ at: 930, killer: {}, killed: rat }] }, "Server killed RiverRat", ["RiverRat"]],
    ["a call answered by an empty moderator", { modCalls: [{ at: 930, caller: rat, moderator: {} }] }, "RiverRat called a moderator, answered by Unknown player", ["RiverRat"]],
    ["a 911 caller with an id alone", { emergencyCalls: [{ at: 930, caller: { id: 8 }, number: 3, description: "fire" }] }, "Player 8 called 911 (#3) fire", []],
  ])("shows %s", (_, logs, text, buttons) => {
    render(<GameFeed entries={buildFeed(served(logs))} headshots={{}} commands error={null} now={1_000_000} onOpen={vi.fn()} />);
    expect([...document.querySelectorAll(".tolvo-feed-text")].map((row) => row.textContent)).toEqual([text]);
    expect(screen.queryAllByRole("button", { name: /^(?!All|Activity|Kills|Commands|Calls)/ }).map((button) => button.textContent)).toEqual(buttons);
  });
});

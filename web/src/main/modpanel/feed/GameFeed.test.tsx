import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { ErlcSnapshot } from "../../../api/records";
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

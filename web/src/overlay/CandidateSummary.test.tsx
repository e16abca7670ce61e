import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installShellBridge, loggedLines, type InstalledBridge } from "../../test/shellBridge";
import type { Candidate } from "../shared/nativeRecords";
import { CandidateSummary } from "./CandidateSummary";

const candidate: Candidate = { username: "AnaPlays", raw: "AnaPlays", bbox: { x: 0, y: 0, width: 1, height: 1 }, centreDistance: 0, fromMention: false, score: 1 };

describe("the result card", () => {
  let bridge: InstalledBridge;
  let clipboard: () => Promise<unknown>;
  beforeEach(() => {
    vi.useFakeTimers();
    clipboard = () => Promise.resolve(null);
    bridge = installShellBridge((cmd) => (cmd === "plugin:clipboard-manager|write_text" ? clipboard() : null));
  });
  afterEach(() => {
    bridge.remove();
    vi.useRealTimers();
  });

  const renderCard = () =>
    render(<CandidateSummary candidate={candidate} user={null} headshot={null} record={{ live: null, playtime: null }} discordStatus={null} />);

  it("shows Copied for 1.2 s once the clipboard has the name", async () => {
    renderCard();
    const id = screen.getByText("Not verified with Roblox");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "AnaPlays" })));
    expect(bridge.invoke).toHaveBeenCalledWith("plugin:clipboard-manager|write_text", { text: "AnaPlays" }, undefined);
    expect(id).toHaveTextContent("Copied");
    await act(async () => vi.advanceTimersByTime(1199));
    expect(id).toHaveTextContent("Copied");
    await act(async () => vi.advanceTimersByTime(1));
    expect(id).toHaveTextContent("Not verified with Roblox");
  });

  it("shows no success when the clipboard write fails", async () => {
    clipboard = () => Promise.reject("the clipboard is not available");
    renderCard();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "AnaPlays" })));
    expect(screen.queryByText("Copied")).toBeNull();
    expect(loggedLines(bridge).map(([, line]) => line)).toContain("[overlay] Copying the name failed: the clipboard is not available");
    expect(screen.getByText("Not in Game")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Open Roblox profile" })).toBeNull();
  });
});

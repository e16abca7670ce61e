import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installShellBridge, type InstalledBridge } from "../../../../test/shellBridge";
import type { HistoryEntry } from "../../../shared/nativeRecords";
import { historyEntry } from "./entry.fixture";

const commands = vi.hoisted(() => ({
  history: vi.fn<() => Promise<HistoryEntry[]>>(),
  forgetHistoryEntry: vi.fn<(id: string) => Promise<HistoryEntry[]>>(),
  clearHistory: vi.fn<() => Promise<HistoryEntry[]>>(),
}));
const clipboard = vi.hoisted(() => ({ writeClipboardText: vi.fn<(text: string) => Promise<void>>(), openExternal: vi.fn(async () => undefined) }));
vi.mock("../../../shared/nativeCommands", () => ({ NativeCommands: commands }));
vi.mock("../../../shared/shellPlugins", () => clipboard);

const { HistoryPage } = await import("./HistoryPage");

MotionGlobalConfig.skipAnimations = true;

const NOW = 1_700_000_000;
const entry = (username: string, extra: Partial<HistoryEntry> = {}) => historyEntry(username, extra, NOW);

const LIST = [entry("alex_99", { userId: 42, captures: 3 }), entry("bob", { displayName: "Bobby", lastSeen: NOW - 10 }), entry("carol", { lastSeen: NOW - 20 })];

const show = async (keepHistory = true) => {
  render(<HistoryPage keepHistory={keepHistory} />);
  await act(async () => undefined);
};
const captureRows = () => (screen.queryByRole("listbox", { name: "Captures" }) ? within(screen.getByRole("listbox", { name: "Captures" })).getAllByRole("option") : []);
const rowNames = () => captureRows().map((row) => row.querySelector(".tolvo-history-details")?.textContent?.split(" · ")[0]);
let shell: InstalledBridge;
const emitHistory = (list: HistoryEntry[]) => act(() => shell.emit("ondel://history", list));

afterEach(() => shell.remove());
beforeEach(() => {
  vi.clearAllMocks();
  shell = installShellBridge();
  commands.history.mockResolvedValue(LIST);
  commands.forgetHistoryEntry.mockImplementation(async (id) => LIST.filter((item) => item.id !== id));
  commands.clearHistory.mockResolvedValue([]);
  clipboard.writeClipboardText.mockResolvedValue(undefined);
});

describe("the history page", () => {
  it("lists the history, follows the event and says how many", async () => {
    await show();
    expect(rowNames()).toEqual(["@alex_99", "@bob", "@carol"]);
    expect(screen.getByText("3 captures")).toBeInTheDocument();
    expect(screen.getByText("@alex_99 · seen 3×")).toBeInTheDocument();
    await emitHistory([entry("dave", { lastSeen: NOW + 5 }), ...LIST]);
    expect(rowNames()[0]).toBe("@dave");
    expect(screen.getByText("4 captures")).toBeInTheDocument();
  });

  it("keeps a newer event over the reply to the first read", async () => {
    let answer: (list: HistoryEntry[]) => void = () => undefined;
    commands.history.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    render(<HistoryPage keepHistory />);
    await act(async () => undefined);
    await emitHistory([entry("zed")]);
    await act(async () => answer(LIST));
    expect(rowNames()).toEqual(["@zed"]);
  });

  it("copies a name from its button, showing the mark only once the clipboard took it", async () => {
    await show();
    const copy = screen.getByRole("button", { name: "Copy bob" });
    clipboard.writeClipboardText.mockRejectedValueOnce("no clipboard");
    await act(async () => fireEvent.click(copy));
    expect(copy.querySelector(".lucide-check")).toBeNull();
    await act(async () => fireEvent.click(copy));
    expect(clipboard.writeClipboardText).toHaveBeenLastCalledWith("bob");
    expect(copy.querySelector(".lucide-check")).not.toBeNull();
  });

  it("opens a profile only for a player with a Roblox id, and forgets a row", async () => {
    await show();
    expect(screen.queryByRole("button", { name: "Open bob on Roblox" })).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Open alex_99 on Roblox" }));
    expect(clipboard.openExternal).toHaveBeenCalledWith("https://www.roblox.com/users/42/profile");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Forget bob" })));
    expect(commands.forgetHistoryEntry).toHaveBeenCalledWith("bob");
    expect(rowNames()).toEqual(["@alex_99", "@carol"]);
    expect(clipboard.writeClipboardText).not.toHaveBeenCalled();
  });

  it("takes a click on the avatar beside the box as a click on the row: it copies, or toggles while selecting", async () => {
    await show();
    const avatar = (index: number) => captureRows()[index]?.querySelector(".tolvo-avatar-tile") as HTMLElement;
    await act(async () => fireEvent.click(avatar(1)));
    expect(clipboard.writeClipboardText).toHaveBeenLastCalledWith("bob");
    fireEvent.click(screen.getByRole("checkbox", { name: "Select alex_99" }));
    fireEvent.click(avatar(2));
    expect(screen.getByText("2 selected")).toBeInTheDocument();
    expect(clipboard.writeClipboardText).toHaveBeenCalledTimes(1);
  });

  it("selects rows, drops hidden ones from the selection and copies the rest", async () => {
    await show();
    fireEvent.click(screen.getByRole("checkbox", { name: "Select alex_99" }));
    fireEvent.click(captureRows()[1] as HTMLElement);
    expect(screen.getByText("2 selected")).toBeInTheDocument();
    expect(clipboard.writeClipboardText).not.toHaveBeenCalled();
    fireEvent.change(screen.getByPlaceholderText("Search captures"), { target: { value: "bob" } });
    expect(screen.getByText("1 selected")).toBeInTheDocument();
    expect(screen.getByText("Showing 1 of 3")).toBeInTheDocument();
    fireEvent.change(screen.getByRole("combobox", { name: "Copy as" }), { target: { value: "usernames" } });
    expect(clipboard.writeClipboardText).toHaveBeenCalledWith("bob");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByText(/selected$/)).not.toBeInTheDocument());
  });

  it("forgets the selection one id after another", async () => {
    await show();
    fireEvent.click(screen.getByRole("checkbox", { name: "Select alex_99" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Select carol" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Forget" })));
    expect(commands.forgetHistoryEntry.mock.calls).toEqual([["alex_99"], ["carol"]]);
    await waitFor(() => expect(screen.queryByText(/selected$/)).not.toBeInTheDocument());
  });

  it("keeps the selection of rows still shown when the history changes", async () => {
    await show();
    fireEvent.click(screen.getByRole("checkbox", { name: "Select alex_99" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Select bob" }));
    await emitHistory(LIST.filter((item) => item.id !== "bob"));
    expect(screen.getByText("1 selected")).toBeInTheDocument();
    expect(captureRows().filter((row) => row.getAttribute("aria-selected") === "true").map((row) => row.textContent)).toEqual([expect.stringContaining("alex_99")]);
  });

  it("moves with the arrow keys, toggles with Space, selects all, copies on Enter and forgets on Backspace", async () => {
    await show();
    const rows = captureRows;
    const first = rows()[0] as HTMLElement;
    expect(first).toHaveAttribute("tabindex", "0");
    act(() => first.focus());
    fireEvent.keyDown(first, { key: "ArrowDown" });
    expect(rows()[1]).toHaveFocus();
    fireEvent.keyDown(rows()[1] as HTMLElement, { key: "ArrowDown" });
    fireEvent.keyDown(rows()[2] as HTMLElement, { key: "ArrowDown" });
    expect(rows()[2]).toHaveFocus();
    fireEvent.keyDown(rows()[2] as HTMLElement, { key: " " });
    expect(rows()[2]).toHaveAttribute("aria-selected", "true");
    await act(async () => fireEvent.keyDown(rows()[2] as HTMLElement, { key: "Enter" }));
    expect(clipboard.writeClipboardText).toHaveBeenCalledWith("carol");
    fireEvent.keyDown(rows()[2] as HTMLElement, { key: "a", ctrlKey: true });
    expect(screen.getByText("3 selected")).toBeInTheDocument();
    await act(async () => fireEvent.keyDown(rows()[2] as HTMLElement, { key: "Backspace" }));
    expect(commands.forgetHistoryEntry).toHaveBeenCalledWith("carol");
  });

  it("clears the whole history at once and then says so", async () => {
    await show();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Clear" })));
    expect(commands.clearHistory).toHaveBeenCalledTimes(1);
    expect(screen.getByText("No captures yet")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Clear" })).toBeDisabled();
  });

  it("warns while recording is off, and shows Nothing matches for a filter that hides all", async () => {
    await show(false);
    expect(screen.getByText("Recording is off, so new captures aren't saved. Turn Keep history back on in Capture.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Filter captures" }));
    fireEvent.click(within(screen.getByRole("listbox", { name: "Filter captures" })).getByRole("option", { name: "Terminated" }));
    expect(screen.getByText("Nothing matches")).toBeInTheDocument();
    expect(screen.getByText("No captures match this search or filter.")).toBeInTheDocument();
  });

  it("puts the focus in the search on Control+F", async () => {
    await show();
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    expect(screen.getByPlaceholderText("Search captures")).toHaveFocus();
  });
});

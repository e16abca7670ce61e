import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DiagnosticRecord } from "../../../shared/nativeRecords";

const commands = vi.hoisted(() => ({ diagnosticLog: vi.fn<() => Promise<DiagnosticRecord[]>>(), openLogFolder: vi.fn<() => Promise<void>>() }));
const clipboard = vi.hoisted(() => ({ writeClipboardText: vi.fn<(text: string) => Promise<void>>() }));
const toasts = vi.hoisted(() => ({ push: vi.fn() }));
vi.mock("../../../shared/nativeCommands", () => commands);
vi.mock("../../../shared/shellPlugins", () => clipboard);
vi.mock("../../toasts/ToastProvider", () => ({ useToast: () => toasts.push }));

const { LogsPage } = await import("./LogsPage");

const notice = (at: number, message: string): DiagnosticRecord => ({ at, level: "WARN", target: "notice", message });
const records = [notice(1000, "Couldn't read a username: nothing near the pointer"), notice(2000, "The shift didn't start: Tolvo could not be reached.")];

const show = async (debugLog = false) => {
  render(<LogsPage debugLog={debugLog} />);
  await act(async () => undefined);
};

beforeEach(() => {
  vi.clearAllMocks();
  commands.diagnosticLog.mockResolvedValue(records);
  commands.openLogFolder.mockResolvedValue(undefined);
  clipboard.writeClipboardText.mockResolvedValue(undefined);
});

describe("the logs page", () => {
  it("lists the notices newest first and copies them with a counted toast", async () => {
    await show();
    expect(screen.getAllByRole("listitem").map((item) => item.textContent?.replace(/just now|\d+\w ago/, ""))).toEqual([
      "The shift didn't start: Tolvo could not be reached.",
      "Couldn't read a username: nothing near the pointer",
    ]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(clipboard.writeClipboardText).toHaveBeenCalledWith(
      "1970-01-01T00:00:02.000Z The shift didn't start: Tolvo could not be reached.\n1970-01-01T00:00:01.000Z Couldn't read a username: nothing near the pointer",
    );
    expect(toasts.push).toHaveBeenCalledWith({ kind: "done", title: "Copied 2 entries" });
  });

  it("reports a failed copy, and disables Copy while nothing is shown", async () => {
    await show();
    clipboard.writeClipboardText.mockRejectedValueOnce("no clipboard");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(toasts.push).toHaveBeenCalledWith({ kind: "error", title: "The log wasn't copied" });
    fireEvent.change(screen.getByPlaceholderText("Search the log"), { target: { value: "nothing like it" } });
    expect(screen.getByText("Nothing matches")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Copy" })).toBeDisabled();
  });

  it("offers the log folder only with the debug log on, and reports when it does not open", async () => {
    await show();
    expect(screen.queryByRole("button", { name: "Open Folder" })).not.toBeInTheDocument();
    await act(async () => undefined);
    render(<LogsPage debugLog />);
    commands.openLogFolder.mockRejectedValueOnce("Something went wrong. (E_RUNTIME)");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Open Folder" })));
    expect(toasts.push).toHaveBeenCalledWith({ kind: "error", title: "The logs folder didn't open" });
  });

  it("says why the log could not be read while it shows nothing", async () => {
    commands.diagnosticLog.mockRejectedValue("The bridge is gone.");
    await show();
    expect(screen.getByText("The log couldn't be read")).toBeInTheDocument();
    expect(screen.getByText("The bridge is gone.")).toBeInTheDocument();
  });

  it("says nothing went wrong when the log holds no notice", async () => {
    commands.diagnosticLog.mockResolvedValue([{ at: 1, level: "INFO", target: "tolvo_ondel_lib::lib", message: "Tolvo Dunmo starting" }]);
    await show();
    expect(screen.getByText("Nothing has gone wrong")).toBeInTheDocument();
  });
});

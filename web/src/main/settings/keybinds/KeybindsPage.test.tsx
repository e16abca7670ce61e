import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CaptureKeybind, Keybinds } from "../../../shared/nativeRecords";
import { testSnapshot } from "../snapshot.fixture";
import { KeybindsPage, type KeybindsPageProps } from "./KeybindsPage";
import { ShortcutRecorder } from "./ShortcutRecorder";

MotionGlobalConfig.skipAnimations = true;

const handlers = {
  onSaveCapture: vi.fn(),
  onDeleteCapture: vi.fn(),
  onLabelCapture: vi.fn(),
  onPromoteCapture: vi.fn(),
  onSaveGlobal: vi.fn(),
};

const second: CaptureKeybind = { id: "kb_2", combo: "F13", isPrimary: false, name: "Side key", platform: "windows" };
const withSecond = (): Keybinds => {
  const keybinds = testSnapshot().keybinds;
  return { ...keybinds, capture: [...keybinds.capture, second] };
};
const show = (props: Partial<KeybindsPageProps> = {}) =>
  render(<KeybindsPage keybinds={testSnapshot().keybinds} conflict={false} {...handlers} {...props} />);
const agent = (text: string) => vi.spyOn(navigator, "userAgent", "get").mockReturnValue(text);
const keycapsOf = (label: string) => [...screen.getByRole("button", { name: `Change keybind for ${label}` }).querySelectorAll("kbd")].map((cap) => cap.textContent);

beforeEach(() => vi.clearAllMocks());
afterEach(() => vi.restoreAllMocks());

describe("the keybinds page", () => {
  it("shows the shortcuts as keycaps, with Ctrl for CommandOrControl here", () => {
    show();
    expect(keycapsOf("Primary shortcut")).toEqual(["Shift", "Ctrl", "X"]);
    expect(keycapsOf("Close Overlay")).toEqual(["Esc"]);
    expect(screen.queryByRole("button", { name: /^Delete/ })).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /^Make .* primary$/ })).not.toBeInTheDocument();
    expect(screen.getByText("Spare keys like Insert or F13 work alone, and do nothing else while bound.")).toBeInTheDocument();
  });

  it("offers delete and make-primary where they apply, and warns about a shortcut for another computer", () => {
    show({ keybinds: withSecond() });
    expect(screen.getAllByRole("button", { name: /^Delete/ }).map((button) => button.getAttribute("aria-label"))).toEqual([
      "Delete Primary shortcut",
      "Delete Side key",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Make Side key primary" }));
    expect(handlers.onPromoteCapture).toHaveBeenCalledWith("kb_2");
    fireEvent.click(screen.getByRole("button", { name: "Delete Side key" }));
    expect(handlers.onDeleteCapture).toHaveBeenCalledWith("kb_2");
    expect(screen.getByText("Only on Windows, so it's off on this computer.")).toBeInTheDocument();
  });

  it("on a Mac warns about a Windows shortcut but not about a macOS one, and draws Apple keycaps", () => {
    agent("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)");
    show({ keybinds: { ...withSecond(), capture: [...withSecond().capture, { ...second, id: "kb_3", name: "Mac key", platform: "macos" }] } });
    expect(screen.getAllByText(/^Only on/).map((line) => line.textContent)).toEqual(["Only on Windows, so it's off on this computer."]);
    expect(keycapsOf("Primary shortcut")).toEqual(["⇧", "⌘", "X"]);
    expect(keycapsOf("Close Overlay")).toEqual(["esc"]);
  });

  it("shows the conflict box only while the router says so", async () => {
    const { rerender } = show({ conflict: true });
    expect(screen.getByRole("alert")).toHaveTextContent("That combination is already taken. Press a different one.");
    rerender(<KeybindsPage keybinds={testSnapshot().keybinds} conflict={false} {...handlers} />);
    await waitFor(() => expect(screen.queryByRole("alert")).not.toBeInTheDocument());
  });

  it("renames on leaving the field, sends an empty name when cleared, and takes the edit back on Escape", () => {
    show({ keybinds: withSecond() });
    const [, field] = screen.getAllByRole("textbox", { name: "Shortcut name" }) as [HTMLInputElement, HTMLInputElement];
    expect(field.placeholder).toBe("Shortcut 2");
    fireEvent.change(field, { target: { value: "  Back button " } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(handlers.onLabelCapture).toHaveBeenLastCalledWith("kb_2", "Back button", "windows");
    fireEvent.change(field, { target: { value: "" } });
    fireEvent.blur(field);
    expect(handlers.onLabelCapture).toHaveBeenLastCalledWith("kb_2", "", "windows");
    handlers.onLabelCapture.mockClear();
    fireEvent.change(field, { target: { value: "Oops" } });
    fireEvent.keyDown(field, { key: "Escape" });
    fireEvent.blur(field);
    expect(handlers.onLabelCapture).not.toHaveBeenCalled();
    expect(field.value).toBe("Side key");
  });

  it("changes only the platform with the stored name", () => {
    show({ keybinds: withSecond() });
    fireEvent.click(screen.getByRole("button", { name: "Where Side key works" }));
    fireEvent.click(within(screen.getByRole("listbox", { name: "Where Side key works" })).getByRole("option", { name: "Every computer" }));
    expect(handlers.onLabelCapture).toHaveBeenCalledWith("kb_2", "Side key", "any");
  });

  it("adds a shortcut from a recorder that starts at once, and hides the row on Escape", () => {
    show();
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    const recorder = screen.getByRole("button", { name: "Change keybind for new capture shortcut" });
    expect(recorder).toHaveFocus();
    expect(recorder).toHaveTextContent("Press keys");
    fireEvent.keyDown(window, { code: "KeyK", key: "k", ctrlKey: true, altKey: true });
    expect(handlers.onSaveCapture).toHaveBeenCalledWith(null, "CommandOrControl+Alt+K");
    expect(screen.queryByText("New shortcut")).not.toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    fireEvent.keyDown(window, { code: "Escape", key: "Escape" });
    expect(screen.queryByText("New shortcut")).not.toBeInTheDocument();
    expect(handlers.onSaveCapture).toHaveBeenCalledTimes(1);
  });

  it("records a global shortcut for its action", () => {
    show();
    fireEvent.click(screen.getByRole("button", { name: "Change keybind for Copy Username" }));
    fireEvent.keyDown(window, { code: "F9", key: "F9" });
    expect(handlers.onSaveGlobal).toHaveBeenCalledWith("copyUsername", "F9");
  });
});

describe("the shortcut recorder", () => {
  const record = vi.fn();
  const cancel = vi.fn();
  const start = (combo = "F13") => {
    render(<ShortcutRecorder combo={combo} label="Test" onRecord={record} onCancel={cancel} />);
    const button = screen.getByRole("button", { name: "Change keybind for Test" });
    act(() => button.focus());
    fireEvent.click(button);
    return button;
  };

  it("keeps recording through keys that need a modifier, showing the held modifiers and a ghost key", () => {
    const button = start();
    expect(button).toHaveAttribute("data-recording", "true");
    fireEvent.keyDown(window, { code: "KeyX", key: "x" });
    fireEvent.keyDown(window, { code: "ShiftLeft", key: "Shift", shiftKey: true });
    expect([...button.querySelectorAll("kbd")].map((cap) => cap.textContent)).toEqual(["Shift", "?"]);
    fireEvent.keyUp(window, { code: "ShiftLeft", key: "Shift" });
    expect(button).toHaveTextContent("Press keys");
    fireEvent.keyDown(window, { code: "NumpadEnter", key: "Enter" });
    expect(record).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { code: "Numpad5", key: "5" });
    expect(record).toHaveBeenCalledWith("Numpad5");
    expect(cancel).not.toHaveBeenCalled();
    expect(button).not.toHaveAttribute("data-recording");
  });

  it.each([
    ["Escape, even with modifiers", () => fireEvent.keyDown(window, { code: "Escape", key: "Escape", ctrlKey: true })],
    ["a second click", (button: HTMLElement) => fireEvent.click(button)],
    ["losing the focus", (button: HTMLElement) => fireEvent.blur(button)],
    ["the window losing the focus", () => fireEvent.blur(window)],
  ])("cancels on %s", (_name, stop) => {
    const button = start();
    stop(button);
    expect(cancel).toHaveBeenCalledTimes(1);
    expect(record).not.toHaveBeenCalled();
    expect(button).not.toHaveAttribute("data-recording");
  });

  it("keeps the keys it records from the page", () => {
    const pageKeys = vi.fn();
    document.addEventListener("keydown", pageKeys);
    start();
    fireEvent.keyDown(document.body, { code: "KeyA", key: "a", ctrlKey: true });
    expect(record).toHaveBeenCalledWith("CommandOrControl+A");
    expect(pageKeys).not.toHaveBeenCalled();
    document.removeEventListener("keydown", pageKeys);
  });

  it("records side mouse buttons only where they are offered", () => {
    start();
    fireEvent.mouseDown(document.body, { button: 3 });
    expect(record).not.toHaveBeenCalled();
    cleanup();
    agent("Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
    const button = start();
    expect(button).toHaveTextContent("Press keys or a mouse button");
    fireEvent.mouseDown(document.body, { button: 0 });
    expect(record).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body, { button: 3, shiftKey: true });
    expect(record).toHaveBeenCalledWith("Shift+Mouse4");
  });
});

import { describe, expect, it } from "vitest";
import { keyboardPlatform } from "./platform";
import { comboFromKey, comboFromMouse, heldModifiers, keycaps, type KeyPress } from "./shortcutKeys";

const press = (code: string, key: string, held: Partial<KeyPress> = {}): KeyPress => ({
  code,
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...held,
});

describe("recording a key press", () => {
  it.each([
    ["Command+Shift+X on a Mac", press("KeyX", "X", { metaKey: true, shiftKey: true }), true, "CommandOrControl+Shift+X"],
    ["Control+X on a Mac", press("KeyX", "x", { ctrlKey: true }), true, "Control+X"],
    ["Control+Shift+X elsewhere", press("KeyX", "X", { ctrlKey: true, shiftKey: true }), false, "CommandOrControl+Shift+X"],
    ["the Windows key is ignored", press("KeyX", "x", { ctrlKey: true, metaKey: true }), false, "CommandOrControl+X"],
    ["Control+Alt+Shift+digit from the physical key", press("Digit2", "@", { ctrlKey: true, altKey: true, shiftKey: true }), false, "CommandOrControl+Alt+Shift+2"],
    ["a layout's letter is read from the key's place", press("KeyQ", "a", { ctrlKey: true }), false, "CommandOrControl+Q"],
    ["X alone needs a modifier", press("KeyX", "x"), false, null],
    ["F13 alone", press("F13", "F13"), false, "F13"],
    ["Insert alone", press("Insert", "Insert"), false, "Insert"],
    ["Numpad5 alone", press("Numpad5", "5"), false, "Numpad5"],
    ["NumpadEnter alone needs a modifier", press("NumpadEnter", "Enter"), false, null],
    ["NumpadEnter with Shift", press("NumpadEnter", "Enter", { shiftKey: true }), false, "Shift+NumpadEnter"],
    ["Pause and ScrollLock alone", press("ScrollLock", "ScrollLock"), false, "ScrollLock"],
    ["Space with Alt", press("Space", " ", { altKey: true }), false, "Alt+Space"],
    ["an arrow with Control", press("ArrowUp", "ArrowUp", { ctrlKey: true }), false, "CommandOrControl+Up"],
    ["Enter alone needs a modifier", press("Enter", "Enter"), false, null],
    ["punctuation from its place", press("Slash", "/", { ctrlKey: true }), false, "CommandOrControl+Slash"],
    ["Shift alone is no combination", press("ShiftLeft", "Shift", { shiftKey: true }), false, null],
    ["AltGraph is a modifier too", press("AltRight", "AltGraph"), false, null],
    ["an unknown key goes on recording", press("IntlBackslash", "<", { ctrlKey: true }), false, null],
  ])("%s", (_name, key, apple, combo) => {
    expect(comboFromKey(key, apple)).toBe(combo);
  });

  it("records the middle, back and forward buttons, with modifiers, and nothing else", () => {
    const none = { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false };
    expect(comboFromMouse(1, none, false)).toBe("Mouse3");
    expect(comboFromMouse(3, { ...none, shiftKey: true }, false)).toBe("Shift+Mouse4");
    expect(comboFromMouse(4, { ...none, ctrlKey: true }, false)).toBe("CommandOrControl+Mouse5");
    expect(comboFromMouse(0, none, false)).toBeNull();
    expect(comboFromMouse(2, none, false)).toBeNull();
  });

  it("shows the held modifiers in keycap order", () => {
    expect(heldModifiers({ ctrlKey: true, metaKey: true, altKey: false, shiftKey: true }, true)).toEqual(["Control", "Shift", "CommandOrControl"]);
    expect(heldModifiers({ ctrlKey: false, metaKey: true, altKey: true, shiftKey: false }, false)).toEqual(["Alt"]);
  });
});

describe("keycaps", () => {
  it.each([
    ["CommandOrControl+Shift+X", true, ["⇧", "⌘", "X"]],
    ["CommandOrControl+Shift+X", false, ["Shift", "Ctrl", "X"]],
    ["Escape", true, ["esc"]],
    ["Escape", false, ["Esc"]],
    ["Alt+Control+Enter", true, ["⌃", "⌥", "↩"]],
    ["Alt+Control+Enter", false, ["Ctrl", "Alt", "Enter"]],
    ["Shift+Mouse3", false, ["Shift", "Middle Click"]],
    ["Numpad7", false, ["Num 7"]],
    ["Alt+NumpadSubtract", false, ["Alt", "Num −"]],
    ["CommandOrControl+Backquote", false, ["Ctrl", "`"]],
    ["Shift+PageDown", true, ["⇧", "Page Down"]],
    ["CommandOrControl+Left", false, ["Ctrl", "←"]],
    ["Shift+Banana", false, ["Shift", "Banana"]],
  ])("of %s (Apple %s)", (combo, apple, labels) => {
    expect(keycaps(combo, apple)).toEqual(labels);
  });
});

it.each([
  ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", "macos", true, false],
  ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows", false, true],
  ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "any", false, false],
])("reads the computer from %s", (agent, platform, apple, mouse) => {
  expect(keyboardPlatform(agent)).toEqual({ platform, apple, mouse });
});

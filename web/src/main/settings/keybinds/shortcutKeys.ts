// Turns a key press or a mouse button into the accelerator text the back end registers, and an accelerator
// text into the keycaps the page draws.

export type ModifierName = "Control" | "Alt" | "Shift" | "CommandOrControl";

export interface KeyPress {
  code: string;
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export type ModifierState = Pick<KeyPress, "ctrlKey" | "metaKey" | "altKey" | "shiftKey">;

const NUMPAD_KEYS = [
  ...Array.from({ length: 10 }, (_, digit) => `Numpad${digit}`),
  "NumpadAdd",
  "NumpadSubtract",
  "NumpadMultiply",
  "NumpadDivide",
  "NumpadDecimal",
  "NumpadEnter",
];
const EDITING_KEYS = ["Insert", "Home", "End", "PageUp", "PageDown", "Pause", "ScrollLock"];
const PUNCTUATION_KEYS = ["Backquote", "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote", "Comma", "Period", "Slash"];
const CODE_KEYS = new Set([...NUMPAD_KEYS, ...EDITING_KEYS, ...PUNCTUATION_KEYS]);
const VALUE_KEYS: Readonly<Record<string, string>> = {
  " ": "Space",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
  Enter: "Enter",
  Tab: "Tab",
  Backspace: "Backspace",
  Delete: "Delete",
};
const MODIFIER_KEYS = new Set(["Control", "Meta", "Shift", "Alt", "AltGraph"]);
const MOUSE_KEYS: Readonly<Record<number, string>> = { 1: "Mouse3", 3: "Mouse4", 4: "Mouse5" };

const isFunctionKey = (name: string) => /^F\d{1,2}$/.test(name);

// Keys that do nothing else on their own, so they may be a shortcut without a modifier.
export function mayStandAlone(name: string): boolean {
  return (
    isFunctionKey(name) ||
    name === "Escape" ||
    (NUMPAD_KEYS.includes(name) && name !== "NumpadEnter") ||
    EDITING_KEYS.includes(name) ||
    name.startsWith("Mouse")
  );
}

export const isModifierKey = (key: string): boolean => MODIFIER_KEYS.has(key);

function keyName(press: Pick<KeyPress, "code" | "key">): string | null {
  const letter = /^Key([A-Z])$/.exec(press.code);
  if (letter) return letter[1] as string;
  const digit = /^Digit([0-9])$/.exec(press.code);
  if (digit) return digit[1] as string;
  if (isFunctionKey(press.code) || CODE_KEYS.has(press.code)) return press.code;
  return VALUE_KEYS[press.key] ?? null;
}

export function modifierNames(state: ModifierState, apple: boolean): ModifierName[] {
  const names: ModifierName[] = [];
  if (apple) {
    if (state.ctrlKey) names.push("Control");
    if (state.metaKey) names.push("CommandOrControl");
  } else if (state.ctrlKey) {
    names.push("CommandOrControl");
  }
  if (state.altKey) names.push("Alt");
  if (state.shiftKey) names.push("Shift");
  return names;
}

const joined = (modifiers: readonly string[], key: string) => [...modifiers, key].join("+");

// The accelerator of a key press, or null when the press makes none (a modifier alone, an unknown key,
// or a key that needs a modifier pressed without one). Escape is the caller's: it cancels recording.
export function comboFromKey(press: KeyPress, apple: boolean): string | null {
  if (isModifierKey(press.key)) return null;
  const name = keyName(press);
  if (name === null) return null;
  const modifiers = modifierNames(press, apple);
  if (modifiers.length === 0 && !mayStandAlone(name)) return null;
  return joined(modifiers, name);
}

// The accelerator of a mouse button (DOM numbering: 1 middle, 3 back, 4 forward), or null for others.
export function comboFromMouse(button: number, state: ModifierState, apple: boolean): string | null {
  const name = MOUSE_KEYS[button];
  return name === undefined ? null : joined(modifierNames(state, apple), name);
}

export const RECORDED_MOUSE_BUTTONS: readonly number[] = [1, 3, 4];

// The modifiers held down now, in the order keycaps show them.
export function heldModifiers(state: ModifierState, apple: boolean): ModifierName[] {
  const held: ModifierName[] = [];
  if (state.ctrlKey) held.push("Control");
  if (state.altKey) held.push("Alt");
  if (state.shiftKey) held.push("Shift");
  if (apple && state.metaKey) held.push("CommandOrControl");
  return held;
}

const MODIFIER_ORDER: readonly ModifierName[] = ["Control", "Alt", "Shift", "CommandOrControl"];
const APPLE_LABELS: Readonly<Record<string, string>> = {
  Control: "⌃",
  Alt: "⌥",
  Shift: "⇧",
  CommandOrControl: "⌘",
  Enter: "↩",
  Backspace: "⌫",
  Delete: "⌦",
  Escape: "esc",
  Tab: "⇥",
  Space: "space",
};
const OTHER_LABELS: Readonly<Record<string, string>> = {
  Control: "Ctrl",
  CommandOrControl: "Ctrl",
  Escape: "Esc",
};
const SHARED_LABELS: Readonly<Record<string, string>> = {
  Up: "↑",
  Down: "↓",
  Left: "←",
  Right: "→",
  Mouse3: "Middle Click",
  Mouse4: "Mouse 4",
  Mouse5: "Mouse 5",
  Insert: "Ins",
  PageUp: "Page Up",
  PageDown: "Page Down",
  ScrollLock: "Scroll Lock",
  NumpadAdd: "Num +",
  NumpadSubtract: "Num −",
  NumpadMultiply: "Num ×",
  NumpadDivide: "Num ÷",
  NumpadDecimal: "Num .",
  NumpadEnter: "Num Enter",
  Backquote: "`",
  Minus: "-",
  Equal: "=",
  BracketLeft: "[",
  BracketRight: "]",
  Backslash: "\\",
  Semicolon: ";",
  Quote: "'",
  Comma: ",",
  Period: ".",
  Slash: "/",
};

export function keycapLabel(part: string, apple: boolean): string {
  const own = (apple ? APPLE_LABELS : OTHER_LABELS)[part];
  if (own !== undefined) return own;
  const shared = SHARED_LABELS[part];
  if (shared !== undefined) return shared;
  const digit = /^Numpad([0-9])$/.exec(part);
  return digit ? `Num ${digit[1]}` : part;
}

// The labels of a combination's keycaps: its modifiers in a fixed order, then the other parts as written.
export function keycaps(combo: string, apple: boolean): string[] {
  const parts = combo.split("+");
  const modifiers = MODIFIER_ORDER.filter((name) => parts.includes(name));
  const rest = parts.filter((part) => !(MODIFIER_ORDER as readonly string[]).includes(part));
  return [...modifiers, ...rest].map((part) => keycapLabel(part, apple));
}

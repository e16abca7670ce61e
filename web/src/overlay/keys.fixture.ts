// Key events as the key rules read them, for the tests of those rules.
import type { KeyLike } from "./cardState";

export type Modifiers = Partial<Pick<KeyLike, "ctrlKey" | "metaKey" | "altKey">>;

export const keyLike = (key: string, target: EventTarget = document.body, modifiers: Modifiers = {}): KeyLike => ({
  key,
  target,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...modifiers,
});

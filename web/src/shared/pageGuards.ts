// Makes a page behave like a native window: no browser context menu, no stray text selection or drags,
// no developer or reload keys.

const FIELD_SELECTOR = "input, textarea, [contenteditable='true']";

function insideField(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return element?.closest(FIELD_SELECTOR) != null;
}

export function isBlockedKey(event: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">): boolean {
  if (event.key === "F12") return true;
  if (!event.metaKey && !event.ctrlKey) return false;
  const key = event.key.toLowerCase();
  if (event.shiftKey || event.altKey) return key === "i" || key === "j" || key === "c";
  return key === "u";
}

export function installPageGuards(): () => void {
  const outsideFields = (event: Event) => {
    if (!insideField(event.target)) event.preventDefault();
  };
  const noDrag = (event: Event) => event.preventDefault();
  const blockKeys = (event: KeyboardEvent) => {
    if (!isBlockedKey(event)) return;
    event.preventDefault();
    event.stopPropagation();
  };
  document.addEventListener("contextmenu", outsideFields);
  document.addEventListener("selectstart", outsideFields);
  document.addEventListener("dragstart", noDrag);
  window.addEventListener("keydown", blockKeys, true);
  return () => {
    document.removeEventListener("contextmenu", outsideFields);
    document.removeEventListener("selectstart", outsideFields);
    document.removeEventListener("dragstart", noDrag);
    window.removeEventListener("keydown", blockKeys, true);
  };
}

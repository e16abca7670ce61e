// Which presses on the title bar move or maximize the window.

export const NO_DRAG_SELECTOR = "button, a, input, select, textarea, [role='radio'], [role='menu'], [data-no-drag]";

export const isMac = (userAgent: string = navigator.userAgent): boolean => userAgent.includes("Mac");

const onControl = (target: EventTarget | null): boolean => target instanceof Element && target.closest(NO_DRAG_SELECTOR) !== null;

export const startsDrag = (event: Pick<MouseEvent, "buttons" | "detail" | "target">): boolean =>
  event.buttons === 1 && event.detail <= 1 && !onControl(event.target);

export const togglesMaximize = (event: Pick<MouseEvent, "target">, mac: boolean): boolean => !mac && !onControl(event.target);

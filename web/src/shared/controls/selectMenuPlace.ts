// Where the menu of a drop-down opens, from the trigger's box and the window's height.

export const MENU_LINE_PX = 32;
export const MENU_PADDING_PX = 10;
export const MENU_GAP_PX = 6;

export interface MenuPlace {
  top: number;
  right: number;
  minWidth: number;
  above: boolean;
}

export function menuPlace(
  trigger: { top: number; bottom: number; right: number; width: number },
  optionCount: number,
  windowWidth: number,
  windowHeight: number,
): MenuPlace {
  const height = optionCount * MENU_LINE_PX + MENU_PADDING_PX;
  const passesBottom = trigger.bottom + MENU_GAP_PX + height > windowHeight;
  const above = passesBottom && trigger.top > height;
  return {
    top: above ? trigger.top - MENU_GAP_PX - height : trigger.bottom + MENU_GAP_PX,
    right: windowWidth - trigger.right,
    minWidth: trigger.width,
    above,
  };
}

// The tray menu's height rules, kept apart from React.
export const PANEL_STAGE_PADDING = 10;
export const MENU_MIN_HEIGHT = 40;
export const MENU_MAX_HEIGHT = 560;

export const heightTarget = (rendered: number, min: number, max: number): number => Math.min(max, Math.max(min, Math.ceil(rendered)));

// The window height the back end is asked for: the menu with the stage's padding around it.
export const panelWindowHeight = (menuHeight: number): number => menuHeight + 2 * PANEL_STAGE_PADDING;

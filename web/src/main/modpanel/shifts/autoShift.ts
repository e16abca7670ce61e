// What auto-shift does on a change of the game client, as a pure decision.
import type { Shift } from "../../../api/records";
import type { AutoShiftMode } from "../../../shared/nativeRecords";

export type { AutoShiftMode };
export type ShiftAction = "start" | "break" | "resume" | "end";

export interface ShiftPrompt {
  title: string;
  body: string;
  button: string;
}

export interface AutoShiftStep {
  action: Exclude<ShiftAction, "end">;
  // Null: run it at once.
  prompt: ShiftPrompt | null;
}

export interface AutoShiftInput {
  // The last remembered value; undefined before any.
  previous: boolean | undefined;
  running: boolean | null;
  loaded: boolean;
  mode: AutoShiftMode;
  shift: Pick<Shift, "onBreak"> | null;
}

export interface AutoShiftDecision {
  remember: boolean | undefined;
  step: AutoShiftStep | null;
}

const PROMPTS: Readonly<Record<AutoShiftStep["action"], ShiftPrompt>> = {
  start: { title: "Roblox is open", body: "Start your shift now?", button: "Start shift" },
  resume: { title: "Roblox is open", body: "You're still on a break.", button: "Back to work" },
  break: { title: "Roblox closed", body: "Your shift is still running.", button: "Take a break" },
};

function wantedAction({ previous, running, shift }: AutoShiftInput): AutoShiftStep["action"] | null {
  if (running) return shift === null ? "start" : shift.onBreak ? "resume" : null;
  return previous !== undefined && shift !== null && !shift.onBreak ? "break" : null;
}

export function decideAutoShift(input: AutoShiftInput): AutoShiftDecision {
  if (input.running === null || !input.loaded) return { remember: input.previous, step: null };
  const remember = input.running;
  if (input.mode === "off" || input.running === input.previous) return { remember, step: null };
  const action = wantedAction(input);
  if (!action) return { remember, step: null };
  return { remember, step: { action, prompt: input.mode === "ask" ? PROMPTS[action] : null } };
}

export const SHIFT_TOASTS: Readonly<Record<ShiftAction, { done: string; failed: string }>> = {
  start: { done: "You're on duty", failed: "Couldn't start your shift" },
  break: { done: "Enjoy your break", failed: "Couldn't start your break" },
  resume: { done: "Back on duty", failed: "Couldn't end your break" },
  end: { done: "Shift ended", failed: "Couldn't end your shift" },
};

export const SHIFT_CHANGED_EVENT = "tolvo:shift-changed";

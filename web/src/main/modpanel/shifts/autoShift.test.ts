import { describe, expect, it } from "vitest";
import { decideAutoShift, type AutoShiftInput } from "./autoShift";

const onDuty = { onBreak: false };
const onBreak = { onBreak: true };

describe("decideAutoShift", () => {
  type Row = [string, Partial<AutoShiftInput>, boolean | undefined, string | null];
  const base: AutoShiftInput = { previous: undefined, running: true, loaded: true, mode: "ask", shift: null };
  it.each<Row>([
    ["no snapshot yet: nothing, nothing remembered", { running: null }, undefined, null],
    ["list not loaded: nothing, nothing remembered", { loaded: false, previous: false }, false, null],
    ["first sight of a running client, no shift: prompt to start", {}, true, "prompt start Start shift"],
    ["first sight of a running client in automatic mode: start", { mode: "automatic" }, true, "run start"],
    ["running client, on break: prompt to resume", { previous: false, shift: onBreak }, true, "prompt resume Back to work"],
    ["running client, on duty: nothing", { previous: false, shift: onDuty, mode: "automatic" }, true, null],
    ["unchanged value: nothing", { previous: true }, true, null],
    ["mode off: remembered and ignored", { mode: "off", previous: false }, true, null],
    ["first sight of a closed client: nothing", { running: false, shift: onDuty }, false, null],
    ["client closed, on duty: prompt a break", { running: false, previous: true, shift: onDuty }, false, "prompt break Take a break"],
    ["client closed in automatic mode: break", { running: false, previous: true, shift: onDuty, mode: "automatic" }, false, "run break"],
    ["client closed, on break: nothing", { running: false, previous: true, shift: onBreak }, false, null],
    ["client closed, no shift: nothing", { running: false, previous: true }, false, null],
  ])("%s", (_, change, remember, step) => {
    const decision = decideAutoShift({ ...base, ...change });
    expect(decision.remember).toBe(remember);
    const shown = decision.step && (decision.step.prompt ? `prompt ${decision.step.action} ${decision.step.prompt.button}` : `run ${decision.step.action}`);
    expect(shown).toBe(step);
  });
});

import { afterEach, describe, expect, it } from "vitest";
import { installShellBridge, loggedLines, type InstalledBridge } from "../../test/shellBridge";
import type { EventSource } from "./followEvent";
import { ShellEvents } from "./shellEvents";

const ERROR = 5;

let bridge: InstalledBridge | null = null;
afterEach(() => {
  bridge?.remove();
  bridge = null;
});

// Follows `source` inside a stand-in shell and emits each payload to `name`; gives what reached the follower.
async function delivered(source: EventSource<unknown>, name: string, ...payloads: unknown[]): Promise<unknown[]> {
  bridge = installShellBridge();
  const handed: unknown[] = [];
  const stop = await source((value) => handed.push(value));
  for (const payload of payloads) bridge.emit(name, payload);
  stop();
  return handed;
}

const candidate = { username: "Ana", raw: "Ana", bbox: { x: 0, y: 0, width: 9, height: 9 }, centreDistance: 1, fromMention: false, score: 1 };
const done = { stage: "done", candidate, alternates: [], user: null, elapsedMs: 12, region: candidate.bbox };

describe("shell events", () => {
  it.each<[string, EventSource<unknown>, string, unknown, unknown, unknown]>([
    ["the overlay state", ShellEvents.overlayState, "ondel://overlay-state", done, { ...done, candidate: undefined }, { ...done, elapsedMs: "12" }],
    ["the conceal state", ShellEvents.conceal, "tolvo://conceal", true, null, "true"],
    ["a player handed over", ShellEvents.openPlayer, "tolvo://open-player", { username: "Ana", id: "501" }, { id: 501 }, { username: 501, id: 501 }],
    ["the opened links", ShellEvents.openedLinks, "deep-link://new-url", ["tolvo://auth?ticket=t"], null, ["tolvo://auth?ticket=t", 7]],
    ["the window's focus", ShellEvents.focusChanged, "shell://focus-changed", false, null, 0],
  ])("hand on %s as sent, and log and drop one without a member or with one of the wrong type", async (_case, source, name, valid, missing, wrongType) => {
    expect(await delivered(source, name, valid, missing, wrongType)).toEqual([valid]);
    const refused = `[ipc] ${name}: UnexpectedPayload: The payload of "${name}" was not understood`;
    expect(loggedLines(bridge as InstalledBridge)).toEqual([
      [ERROR, refused],
      [ERROR, refused],
    ]);
  });

  it("hand on the overlay's closing whatever it carries, since nothing reads its payload", async () => {
    expect(await delivered(ShellEvents.overlayClosing, "ondel://overlay-closing", null, {})).toEqual([null, {}]);
    expect(loggedLines(bridge as InstalledBridge)).toEqual([]);
  });
});

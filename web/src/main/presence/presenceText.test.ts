import { describe, expect, it } from "vitest";
import { presenceStatusText } from "./presenceText";

describe("presenceStatusText", () => {
  it.each([
    ["off", null, "Not connected yet."],
    ["connecting", null, "Connecting to Discord…"],
    ["showing", "ignored", null],
    ["unavailable", "Discord isn't open", "Discord isn't open. Dunmo tries again every 30 seconds."],
    ["unavailable", "Discord didn't answer", "Discord didn't show it: Discord didn't answer."],
    ["unavailable", null, "Discord didn't show it: unknown reason."],
  ] as const)("%s with %s", (status, detail, text) => {
    expect(presenceStatusText(status, detail)).toBe(text);
  });
});

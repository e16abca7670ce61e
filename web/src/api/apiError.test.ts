import { afterEach, describe, expect, it } from "vitest";
import { installShellBridge, loggedLines, type InstalledBridge } from "../../test/shellBridge";
import { describeError, logNotice } from "../shared/frontendLog";
import { ApiError } from "./apiError";

const WARN = 4;
const apiError = (detail: string) =>
  new ApiError(401, { error: "Unauthorized", detail, code: "UNAUTHORIZED", issues: null, requestId: null, timestamp: "" });

let bridge: InstalledBridge | null = null;
afterEach(() => {
  bridge?.remove();
  bridge = null;
});

describe("a service error in the page log", () => {
  it("is described by its class and detail", () => {
    expect(describeError(apiError("Session ended"))).toBe("ApiError: Session ended");
  });

  it.each([
    ["with a detail", apiError("Your session has ended."), "[notice] Sign-in didn't finish: Your session has ended."],
    ["without a detail", apiError(""), "[notice] Sign-in didn't finish: Tolvo could not be reached."],
  ])("makes a notice %s", (_case, error, line) => {
    bridge = installShellBridge();
    logNotice("Sign-in didn't finish", error);
    expect(loggedLines(bridge)).toEqual([[WARN, line]]);
  });
});

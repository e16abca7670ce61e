import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installShellBridge, type InstalledBridge } from "../../test/shellBridge";
import { useCaptureState } from "./useCaptureState";

let bridge: InstalledBridge | null = null;
afterEach(() => {
  bridge?.remove();
  bridge = null;
});

describe("useCaptureState", () => {
  it("keeps the state shown when a pushed state is malformed, and takes the next sound one", async () => {
    bridge = installShellBridge(() => null);
    const onCaptureStart = vi.fn();
    const { result } = renderHook(() => useCaptureState(onCaptureStart));
    await act(async () => undefined);
    const emit = (payload: unknown) => act(() => bridge?.emit("ondel://overlay-state", payload));

    emit({ stage: "capturing" });
    emit({ stage: "done" });
    emit({ stage: "error", message: 7 });
    expect(result.current).toEqual({ state: { stage: "capturing" }, generation: 1, closing: false });

    emit({ stage: "error", message: "No username found near the cursor." });
    expect(result.current.state).toEqual({ stage: "error", message: "No username found near the cursor." });
    expect(onCaptureStart).toHaveBeenCalledTimes(1);
  });
});

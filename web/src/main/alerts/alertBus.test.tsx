import { render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { emitAlert, subscribeAlerts } from "./alertBus";
import { useAlertSounds, usePreparedAlertSounds } from "./useAlertSounds";

const sounds = vi.hoisted(() => ({ playDing: vi.fn(), playModCallChime: vi.fn(), prepareAlertSounds: vi.fn() }));
vi.mock("./alertSounds", () => sounds);

afterEach(() => {
  sounds.playDing.mockClear();
  sounds.playModCallChime.mockClear();
  sounds.prepareAlertSounds.mockClear();
});

describe("the alert bus", () => {
  it("numbers events one up, stamps the time, and calls listeners in order of subscription until they leave", () => {
    const seen: string[] = [];
    const first = subscribeAlerts((event) => seen.push(`first ${event.id}`));
    const second = subscribeAlerts((event) => seen.push(`second ${event.id}`));
    let last = 0;
    const stamp = subscribeAlerts((event) => {
      expect(event).toMatchObject({ title: "T", detail: null, tone: "modcall", source: "S" });
      expect(Math.abs(event.at - Date.now())).toBeLessThan(1_000);
      last = event.id;
    });
    emitAlert("T", null, "modcall", "S");
    first();
    emitAlert("T", null, "modcall", "S");
    second();
    stamp();
    expect(seen).toEqual([`first ${last - 1}`, `second ${last - 1}`, `second ${last}`]);
  });
});

describe("useAlertSounds", () => {
  function Sounds({ on, volume }: { on: boolean; volume: number }) {
    useAlertSounds(on, volume);
    return null;
  }

  it("dings for custom alerts always, chimes only with alert sounds on, at the latest volume, until unmounted", () => {
    const view = render(<Sounds on={false} volume={60} />);
    emitAlert("call", null, "modcall", null);
    emitAlert("join", null, "custom", null);
    view.rerender(<Sounds on volume={25} />);
    emitAlert("call", null, "modcall", null);
    view.rerender(<Sounds on volume={80} />);
    emitAlert("join", null, "custom", null);
    view.unmount();
    emitAlert("join", null, "custom", null);
    expect(sounds.playDing.mock.calls).toEqual([[60], [80]]);
    expect(sounds.playModCallChime.mock.calls).toEqual([[25]]);
  });
});

describe("usePreparedAlertSounds", () => {
  function Prepared({ audible }: { audible: boolean }) {
    usePreparedAlertSounds(audible);
    return null;
  }

  it("makes the audio ready only once a sound can be heard", () => {
    const view = render(<Prepared audible={false} />);
    expect(sounds.prepareAlertSounds).not.toHaveBeenCalled();
    view.rerender(<Prepared audible />);
    view.rerender(<Prepared audible />);
    expect(sounds.prepareAlertSounds).toHaveBeenCalledTimes(1);
  });
});

import { fireEvent, render, screen, within } from "@testing-library/react";
import { MotionGlobalConfig } from "motion/react";
import { useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BehaviourSettings, Settings, StatusSnapshot } from "../../shared/nativeRecords";

const commands = vi.hoisted(() => ({ refreshPresence: vi.fn(async () => undefined) }));
vi.mock("../../shared/nativeCommands", () => ({ NativeCommands: commands }));
// The editor has its own tests; here only what it hands back matters.
vi.mock("../alerts/CustomAlertsEditor", () => ({
  CustomAlertsEditor: ({ alerts, onChange }: { alerts: unknown[]; onChange: (alerts: unknown[]) => void }) => (
    <button type="button" onClick={() => onChange([...alerts, { id: "a1", kind: "join", value: "Builderman", enabled: true, guildId: "100", server: "Main" }])}>
      Custom alerts editor with {alerts.length}
    </button>
  ),
}));

const { SettingsSections } = await import("./SettingsSections");
const { testSnapshot } = await import("./snapshot.fixture");
type Section = Parameters<typeof SettingsSections>[0]["section"];

MotionGlobalConfig.skipAnimations = true;

const preview = { ding: vi.fn(), chime: vi.fn() };
const onPatch = vi.fn<(settings: Settings) => void>();

// The router's optimistic part: the sent settings become the shown ones at once.
function Harness({ section, start }: { section: Section; start: StatusSnapshot }) {
  const [snapshot, setSnapshot] = useState(start);
  return (
    <SettingsSections
      section={section}
      snapshot={snapshot}
      preview={preview}
      onPatch={(settings) => {
        onPatch(settings);
        setSnapshot((held) => ({ ...held, settings }));
      }}
    />
  );
}

const show = (section: Section, behaviour: Partial<BehaviourSettings> = {}) => {
  const start = testSnapshot();
  start.settings.behaviour = { ...start.settings.behaviour, ...behaviour };
  return render(<Harness section={section} start={start} />);
};
const lastSent = () => onPatch.mock.calls.at(-1)?.[0];
const chooseOption = (label: string, option: string) => {
  fireEvent.click(screen.getByRole("button", { name: label }));
  fireEvent.click(within(screen.getByRole("listbox", { name: label })).getByRole("option", { name: option }));
};

beforeEach(() => vi.clearAllMocks());

describe("the settings forms", () => {
  it.each([
    ["general", "Show my activity on Discord", "richPresence", false],
    ["general", "Hide my server", "hideServer", true],
    ["general", "Minimize to tray", "closeToTray", false],
    ["general", "Debug log", "debugLog", true],
    ["overlay", "Only over Roblox", "onlyOverRoblox", false],
    ["capture", "Read usernames with your capture key", "captureEnabled", false],
    ["capture", "Verify with Roblox", "verifyWithRoblox", false],
    ["capture", "Copy on capture", "copyOnDetect", true],
    ["capture", "Keep history", "keepHistory", false],
    ["notifications", "Alert for mod calls", "alertSounds", true],
    ["notifications", "Alert for new punishments", "dingPunishments", true],
    ["notifications", "Alert when someone goes on shift", "dingShifts", false],
    ["notifications", "Desktop notifications", "desktopNotifications", false],
  ] as const)("%s: the switch %s writes %s = %s and leaves the rest", (section, label, key, value) => {
    show(section);
    fireEvent.click(screen.getByRole("switch", { name: label }));
    const expected = testSnapshot().settings;
    expect(lastSent()).toEqual({ capture: expected.capture, behaviour: { ...expected.behaviour, [key]: value } });
    expect(screen.getByRole("switch", { name: label })).toHaveAttribute("aria-checked", String(value));
  });

  it.each([
    ["general", "When Roblox opens or closes", "Handle it", "autoShift", "automatic"],
    ["overlay", "Hide result after", "30 seconds", "dismissAfterMs", 30000],
    ["overlay", "Hide result after", "Never", "dismissAfterMs", 0],
  ] as const)("%s: the choice %s = %s writes %s", (section, label, option, key, value) => {
    show(section);
    chooseOption(label, option);
    expect(lastSent()?.behaviour[key]).toBe(value);
  });

  it("places the overlay from the picker and names the hovered anchor", () => {
    show("overlay");
    expect(screen.getByRole("radio", { name: "Top Centre" })).toHaveAttribute("aria-checked", "true");
    expect(screen.getByText("Your 1440 × 900 screen")).toBeInTheDocument();
    fireEvent.pointerEnter(screen.getByRole("radio", { name: "Bottom Left" }));
    expect(screen.getByText("Bottom Left")).toBeInTheDocument();
    fireEvent.pointerLeave(screen.getByRole("radiogroup", { name: "Overlay position" }));
    expect(screen.getByText("Top Centre")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("radio", { name: "Bottom Left" }));
    expect(lastSent()?.behaviour.overlayPosition).toBe("bottomLeft");
    expect(screen.getByRole("radio", { name: "Bottom Left" })).toHaveAttribute("aria-checked", "true");
  });

  it("draws a 1920 × 1080 screen without a size caption when the snapshot has no display", () => {
    const start = testSnapshot();
    start.displays = [];
    render(<Harness section="overlay" start={start} />);
    expect(screen.getByRole("radiogroup", { name: "Overlay position" }).style.aspectRatio).toBe(String(1920 / 1080));
    expect(screen.queryByText(/screen$/)).not.toBeInTheDocument();
  });

  it("shows a stored hide time the list lacks under its own length, not as Never", () => {
    show("overlay", { dismissAfterMs: 1500 });
    expect(screen.getByRole("button", { name: "Hide result after" })).toHaveTextContent("1.5 seconds");
  });

  it("hides the Discord rows and the Recognition group while their switch is off, keeping their values", () => {
    show("general", { hideServer: true });
    fireEvent.click(screen.getByRole("switch", { name: "Show my activity on Discord" }));
    expect(screen.queryByText("Discord connection")).not.toBeInTheDocument();
    expect(screen.queryByRole("switch", { name: "Hide my server" })).not.toBeInTheDocument();
    expect(lastSent()?.behaviour.hideServer).toBe(true);
    fireEvent.click(screen.getByRole("switch", { name: "Show my activity on Discord" }));
    expect(screen.getByRole("switch", { name: "Hide my server" })).toHaveAttribute("aria-checked", "true");
  });

  it("keeps the Recognition values while capture is off", () => {
    show("capture", { copyOnDetect: true, keepHistory: false });
    fireEvent.click(screen.getByRole("switch", { name: "Read usernames with your capture key" }));
    expect(screen.queryByText("Recognition")).not.toBeInTheDocument();
    expect(lastSent()?.behaviour).toMatchObject({ captureEnabled: false, verifyWithRoblox: true, copyOnDetect: true, keepHistory: false });
  });

  it("hands the custom alerts editor's list to the settings, between the two groups", () => {
    show("notifications");
    const editor = screen.getByRole("button", { name: "Custom alerts editor with 0" });
    expect(editor.previousElementSibling).toHaveTextContent("Alert me when");
    fireEvent.click(editor);
    expect(lastSent()?.behaviour.alerts).toEqual([{ id: "a1", kind: "join", value: "Builderman", enabled: true, guildId: "100", server: "Main" }]);
    expect(screen.getByRole("button", { name: "Custom alerts editor with 1" })).toBeInTheDocument();
  });

  it("describes the Discord connection from the snapshot's presence", () => {
    const start = testSnapshot();
    start.presence = { status: "unavailable", detail: "Discord isn't open" };
    render(<Harness section="general" start={start} />);
    expect(screen.getByText("Discord isn't open. Dunmo tries again every 30 seconds.")).toBeInTheDocument();
  });

  it("asks Discord again from Refresh and reports the program's state", () => {
    show("general");
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    expect(commands.refreshPresence).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Loaded")).toBeInTheDocument();
    expect(screen.getByText("1.0.11")).toBeInTheDocument();
  });
});

describe("the alert sounds", () => {
  it("plays only when a switch turns on, at the stored volume", () => {
    show("notifications", { dingVolume: 35 });
    fireEvent.click(screen.getByRole("switch", { name: "Alert for mod calls" }));
    fireEvent.click(screen.getByRole("switch", { name: "Alert for new punishments" }));
    fireEvent.click(screen.getByRole("switch", { name: "Alert when someone goes on shift" }));
    expect(preview.chime.mock.calls).toEqual([[35]]);
    expect(preview.ding.mock.calls).toEqual([[35]]);
  });

  it("saves every value the slider passes and dings once, at the last, on release", () => {
    show("notifications");
    const slider = screen.getByRole("slider", { name: "Alert volume" });
    for (const value of [65, 70, 75, 80]) fireEvent.change(slider, { target: { value: String(value) } });
    expect(onPatch.mock.calls.map(([settings]) => settings.behaviour.dingVolume)).toEqual([65, 70, 75, 80]);
    expect(preview.ding).not.toHaveBeenCalled();
    expect(screen.getByText("80%")).toBeInTheDocument();
    fireEvent.pointerUp(slider);
    expect(preview.ding.mock.calls).toEqual([[80]]);
    fireEvent.keyUp(slider, { key: "Tab" });
    fireEvent.keyUp(slider, { key: "ArrowRight" });
    expect(preview.ding.mock.calls).toEqual([[80], [80]]);
  });
});

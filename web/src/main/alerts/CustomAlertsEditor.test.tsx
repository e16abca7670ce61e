import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../api/api";
import type { ServerInfo } from "../../api/records";
import { clearCache } from "../../api/responseCache";
import type { CustomAlert } from "../../shared/nativeRecords";
import { Providers, SERVER } from "../modpanel/panel.fixture";
import { CustomAlertsEditor } from "./CustomAlertsEditor";
import { customAlert } from "./alert.fixture";

const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

// Holds the list the way the settings form does, so the editor always shows the latest copy.
function Editor({ initial, onChange }: { initial: CustomAlert[]; onChange: (alerts: CustomAlert[]) => void }) {
  const [alerts, setAlerts] = useState(initial);
  return (
    <CustomAlertsEditor
      alerts={alerts}
      onChange={(next) => {
        onChange(next);
        setAlerts(next);
      }}
    />
  );
}

function renderEditor(initial: CustomAlert[] = [], server: ServerInfo | null = SERVER) {
  const onChange = vi.fn();
  render(
    <Providers server={server}>
      <Editor initial={initial} onChange={onChange} />
    </Providers>,
  );
  return onChange;
}

const chooseKind = (label: string) => {
  fireEvent.click(screen.getByRole("button", { name: "Alert me when" }));
  fireEvent.click(screen.getByRole("option", { name: label }));
};
const addButton = () => screen.getByRole("button", { name: "Add" });

beforeEach(() => {
  vi.useFakeTimers();
  clearCache();
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("CustomAlertsEditor", () => {
  it("adds a punishment alert for the first type and the selected server, leaving the given list alone", async () => {
    vi.spyOn(api.punishments, "types").mockResolvedValue([{ name: "Warning" }, { name: "Kick" }]);
    const given = [customAlert({ id: "old", value: "Ban" })];
    const snapshot = structuredClone(given);
    const onChange = renderEditor(given);
    await flush();
    expect(screen.getByText("New alerts are for Main.")).toBeInTheDocument();
    fireEvent.click(addButton());
    const sent = onChange.mock.calls[0]?.[0] as CustomAlert[];
    expect(sent).toHaveLength(2);
    expect(sent[1]).toBeDefined();
    expect(sent[1]!).toMatchObject({ kind: "punishment", value: "Warning", enabled: true, guildId: "100", server: "Main" });
    expect(sent[1]!.id).toMatch(/^al_[0-9a-z]+$/);
    expect(given).toEqual(snapshot);
    expect(screen.getByText("A Warning is logged in Main")).toBeInTheDocument();
  });

  it("adds a trimmed username with Enter and empties the field; a bad name shows the hint and cannot be added", async () => {
    vi.spyOn(api.punishments, "types").mockResolvedValue([]);
    const onChange = renderEditor();
    await flush();
    chooseKind("A player joins");
    const field = screen.getByRole("textbox", { name: "Roblox username" });
    expect(field).toHaveAttribute("maxLength", "20");
    fireEvent.change(field, { target: { value: "ab" } });
    expect(screen.getByText("Roblox usernames are 3 to 20 letters, numbers or underscores.")).toBeInTheDocument();
    expect(addButton()).toBeDisabled();
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: "  Builder_Bob " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onChange.mock.calls[0]?.[0]?.[0]).toMatchObject({ kind: "join", value: "Builder_Bob" });
    expect(field).toHaveValue("");
    fireEvent.change(field, { target: { value: "builder_bob" } });
    expect(screen.getByText("You already have that alert.")).toBeInTheDocument();
    expect(addButton()).toBeDisabled();
  });

  it("switches and deletes rows of any server by id", async () => {
    vi.spyOn(api.punishments, "types").mockResolvedValue([{ name: "Kick" }]);
    const other = customAlert({ id: "al_2", guildId: "200", server: "Other", value: "Ban" });
    const onChange = renderEditor([customAlert(), other]);
    await flush();
    fireEvent.click(screen.getByRole("switch", { name: "A Ban is logged in Other alert" }));
    expect(onChange.mock.calls[0]?.[0]).toEqual([customAlert(), { ...other, enabled: false }]);
    fireEvent.click(screen.getByRole("button", { name: "Delete the A Kick is logged in Main alert" }));
    expect(onChange.mock.calls[1]?.[0]).toEqual([{ ...other, enabled: false }]);
    expect(screen.queryByText("A Kick is logged in Main")).not.toBeInTheDocument();
  });

  it("shows the existing alert's duplicate hint as the footnote, also when it is switched off", async () => {
    vi.spyOn(api.punishments, "types").mockResolvedValue([{ name: "Kick" }]);
    renderEditor([customAlert({ enabled: false })]);
    await flush();
    expect(screen.getByText("You already have that alert.")).toBeInTheDocument();
    expect(addButton()).toBeDisabled();
  });

  it("without a server: no request, nothing can be added, and the type area asks for a server", async () => {
    const types = vi.spyOn(api.punishments, "types");
    renderEditor([], null);
    await flush();
    expect(types).not.toHaveBeenCalled();
    expect(screen.getByText("Pick a server first.")).toBeInTheDocument();
    expect(addButton()).toBeDisabled();
    chooseKind("A player joins");
    fireEvent.change(screen.getByRole("textbox", { name: "Roblox username" }), { target: { value: "Builder_Bob" } });
    expect(addButton()).toBeDisabled();
    expect(screen.queryByText(/New alerts are for/)).not.toBeInTheDocument();
  });

  it("says when the types failed to load, and still takes join alerts", async () => {
    vi.spyOn(api.punishments, "types").mockRejectedValue(new Error("down"));
    const onChange = renderEditor();
    await flush();
    expect(screen.getByText("Your server's punishment types didn't load.")).toBeInTheDocument();
    expect(addButton()).toBeDisabled();
    chooseKind("A player joins");
    fireEvent.change(screen.getByRole("textbox", { name: "Roblox username" }), { target: { value: "Builder_Bob" } });
    fireEvent.click(addButton());
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it("shows the loading line while the types are on their way", () => {
    vi.spyOn(api.punishments, "types").mockReturnValue(new Promise(() => undefined));
    renderEditor();
    expect(screen.getByText("Loading your server's punishment types…")).toBeInTheDocument();
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { syntheticApiError } from "../../api/apiError";
import { clearCache } from "../../api/responseCache";
import { OverlayCreateLogPanel } from "./OverlayCreateLogPanel";

const service = vi.hoisted(() => ({
  types: vi.fn<(server: string) => Promise<{ name: string }[]>>(),
  create: vi.fn<(server: string, input: unknown) => Promise<void>>(),
}));
vi.mock("../../api/api", () => ({ api: { punishments: service } }));

const TYPES = ["Warning", "Kick", "Ban", "Ban Bolo"].map((name) => ({ name }));

function renderPanel() {
  const onCreated = vi.fn();
  render(<OverlayCreateLogPanel guildId="100" username="AnaPlays" onBack={() => undefined} onCreated={onCreated} />);
  return onCreated;
}

const press = (key: string, target: Element | Window = window) => fireEvent.keyDown(target, { key });

describe("the create-log panel", () => {
  beforeEach(() => {
    clearCache();
    localStorage.clear();
    service.types.mockResolvedValue(TYPES);
    service.create.mockReset();
  });
  afterEach(() => vi.useRealTimers());

  it("picks a type by its digit, keeps digits typed into the reason, and sends one request for a double Enter", async () => {
    let finish: () => void = () => undefined;
    service.create.mockReturnValue(new Promise<void>((resolve) => (finish = resolve)));
    const onCreated = renderPanel();
    expect(await screen.findByText("Press 1-4 to select type")).toBeInTheDocument();
    press("0");
    press("7");
    expect(screen.queryByRole("textbox")).toBeNull();
    press("2");
    const field = await screen.findByRole("textbox", { name: "Reason" });
    expect(screen.getByText("Kick")).toBeInTheDocument();
    expect(field).toHaveFocus();
    fireEvent.keyDown(field, { key: "3" });
    fireEvent.change(field, { target: { value: "Rule 3 " } });
    expect(screen.getByText("Kick")).toBeInTheDocument();
    const form = field.closest("form") as HTMLFormElement;
    fireEvent.submit(form);
    fireEvent.submit(form);
    expect(service.create).toHaveBeenCalledTimes(1);
    expect(service.create).toHaveBeenCalledWith("100", { username: "AnaPlays", type: "Kick", reason: "Rule 3" });
    expect(screen.getByRole("button", { name: "Create" })).toBeDisabled();
    await act(async () => finish());
    expect(onCreated).toHaveBeenCalledWith("Kick");
  });

  it("keeps Create disabled for a blank reason and takes at most 400 characters", async () => {
    renderPanel();
    fireEvent.click(await screen.findByRole("button", { name: /Warning/ }));
    const field = screen.getByRole("textbox", { name: "Reason" });
    fireEvent.change(field, { target: { value: "   " } });
    expect(screen.getByRole("button", { name: "Create" })).toBeDisabled();
    fireEvent.submit(field.closest("form") as HTMLFormElement);
    expect(service.create).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: "x".repeat(401) } });
    expect((field as HTMLInputElement).value).toHaveLength(400);
    expect(field).toHaveAttribute("maxlength", "400");
  });

  it("shows a failure under the field and keeps the form for another try", async () => {
    service.create.mockRejectedValueOnce(syntheticApiError(403, "Forbidden", "You can't log punishments here", "FORBIDDEN"));
    service.create.mockResolvedValueOnce(undefined);
    const onCreated = renderPanel();
    press("3", await screen.findByText("Press 1-4 to select type"));
    const field = await screen.findByRole("textbox", { name: "Reason" });
    fireEvent.change(field, { target: { value: "Exploiting" } });
    await act(async () => fireEvent.submit(field.closest("form") as HTMLFormElement));
    expect(await screen.findByText("You can't log punishments here")).toBeInTheDocument();
    expect(onCreated).not.toHaveBeenCalled();
    expect(field).toHaveValue("Exploiting");
    await act(async () => fireEvent.submit(field.closest("form") as HTMLFormElement));
    expect(service.create).toHaveBeenCalledTimes(2);
    expect(onCreated).toHaveBeenCalledWith("Ban");
  });

  it("goes back to the types with Change and keeps the reason", async () => {
    renderPanel();
    fireEvent.click(await screen.findByRole("button", { name: /Ban Bolo/ }));
    expect(document.querySelector('[data-icon="triangle"]')).toBeNull();
    fireEvent.change(screen.getByRole("textbox", { name: "Reason" }), { target: { value: "Wanted" } });
    fireEvent.click(screen.getByRole("button", { name: "Change" }));
    expect(document.querySelectorAll(".ov-type-button")[3]?.querySelector('[data-icon="triangle"]')).not.toBeNull();
    press("1");
    expect(await screen.findByRole("textbox", { name: "Reason" })).toHaveValue("Wanted");
  });

  it("says so when the server has no types", async () => {
    service.types.mockResolvedValue([]);
    renderPanel();
    expect(await screen.findByText("You can't log punishments in this server.")).toBeInTheDocument();
    expect(document.querySelectorAll(".ov-type-button")).toHaveLength(0);
  });
});

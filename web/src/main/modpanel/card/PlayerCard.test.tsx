import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../../api/api";
import { syntheticApiError } from "../../../api/apiError";
import type { ServerTier } from "../../../api/records";
import { clearCache } from "../../../api/responseCache";
import { Providers, settle } from "../panel.fixture";
import { PlayerCard } from "./PlayerCard";

let create: ReturnType<typeof vi.fn>;
let command: ReturnType<typeof vi.fn>;

beforeEach(() => {
  // jsdom has no scrolling; the focused reason field asks for it.
  vi.spyOn(window, "scrollTo").mockImplementation(() => undefined);
  vi.spyOn(api.punishments, "list").mockResolvedValue({ items: [], page: null });
  vi.spyOn(api.punishments, "types").mockResolvedValue([{ name: "Warning" }, { name: "Kick" }, { name: "Ban" }, { name: "kick" }]);
  vi.spyOn(api.erlc, "players").mockResolvedValue([]);
  vi.spyOn(api.playtime, "player").mockRejectedValue(new Error("none"));
  vi.spyOn(api.map, "get").mockRejectedValue(new Error("none"));
  vi.spyOn(api.roblox, "headshots").mockResolvedValue({});
  create = vi.spyOn(api.punishments, "create").mockResolvedValue(undefined) as unknown as ReturnType<typeof vi.fn>;
  command = vi.spyOn(api.erlc, "command").mockResolvedValue(undefined) as unknown as ReturnType<typeof vi.fn>;
});
afterEach(() => {
  vi.restoreAllMocks();
  clearCache();
});

async function openForm(tier: ServerTier, type: string, username = "Ana_Plays") {
  render(
    <Providers>
      <PlayerCard guildId="100" tier={tier} player={{ username, id: 501 }} onClose={vi.fn()} />
    </Providers>,
  );
  await act(settle);
  fireEvent.click(screen.getByRole("button", { name: "Log Punishment" }));
  fireEvent.click(screen.getByRole("button", { name: "Punishment type" }));
  fireEvent.click(screen.getByRole("option", { name: type }));
}

async function send(reason: string) {
  fireEvent.change(screen.getByPlaceholderText("Reason"), { target: { value: reason } });
  fireEvent.keyDown(screen.getByPlaceholderText("Reason"), { key: "Enter" });
  await act(settle);
  await act(settle);
}

describe("PlayerCard in-game actions", () => {
  it.each<[ServerTier, string, boolean, string | null]>([
    ["admin", "Kick", true, ":kick Ana_Plays spam"],
    ["management", "Ban", true, ":ban Ana_Plays spam"],
    ["admin", "Kick", false, null],
    ["staff", "Kick", true, null],
    ["admin", "kick", true, null],
    ["admin", "Warning", true, null],
  ])("tier %s, type %s, box ticked %s sends %j after the record", async (tier, type, ticked, expected) => {
    await openForm(tier, type);
    const box = screen.queryByRole("checkbox", { name: `Also ${type.toLowerCase()} in game` });
    expect(box !== null).toBe(expected !== null || !ticked);
    if (box && !ticked) fireEvent.click(box);
    await send(" spam\n");
    expect(create).toHaveBeenCalledWith("100", { username: "Ana_Plays", type, reason: "spam", robloxId: "501" });
    expect(command.mock.calls.map((call) => call[1])).toEqual(expected ? [expected] : []);
    if (expected) expect(create.mock.invocationCallOrder[0]).toBeLessThan(command.mock.invocationCallOrder[0] as number);
    expect(await screen.findByText(`${type} logged for Ana_Plays`)).toBeInTheDocument();
  });

  it("reports a failed command after a created record apart, and sends only the command again", async () => {
    command.mockRejectedValueOnce(syntheticApiError(424, "Failed Dependency", "The game server refused the command.", "ERLC_ERROR"));
    await openForm("admin", "Kick");
    await send("spam");
    expect(screen.getByText("Logged, but the in-game action failed")).toBeInTheDocument();
    expect(screen.queryByText("Kick logged for Ana_Plays")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Send the command again" }));
    await act(settle);
    expect(create).toHaveBeenCalledTimes(1);
    expect(command).toHaveBeenCalledTimes(2);
    expect(screen.getByText("Kick logged for Ana_Plays")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Send the command again" })).toBeNull();
  });

  it("keeps the form and its reason when the record cannot be created", async () => {
    create.mockRejectedValueOnce(syntheticApiError(400, "Bad Request", "Reason too long.", "INVALID"));
    await openForm("admin", "Kick");
    await send("spam");
    expect(command).not.toHaveBeenCalled();
    expect(screen.getByText("Couldn't log a punishment")).toBeInTheDocument();
    expect(screen.getByPlaceholderText("Reason")).toHaveValue("spam");
  });

  it("sends no command for a name that is not a Roblox username", async () => {
    await openForm("admin", "Kick", "Ana :ban Bo");
    expect(screen.queryByRole("checkbox")).toBeNull();
    await send("spam");
    expect(command).not.toHaveBeenCalled();
  });
});

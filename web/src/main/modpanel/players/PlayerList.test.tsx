import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { ErlcPlayer, MapData } from "../../../api/records";
import { PlayerList } from "./PlayerList";

const map: MapData = { images: { s: { postals: "https://m/p.png", blank: "https://m/b.png" } }, season: "s", postals: true, zones: [] };
const players: ErlcPlayer[] = [
  { id: 501, username: "Ana", team: "Police", callsign: "12", permission: "Normal", staff: false, location: { x: 10, z: 20 } },
  { id: 502, username: "Bob", team: "Fire", callsign: null, permission: "Server Administrator", staff: true },
];

const renderList = (props: Partial<Parameters<typeof PlayerList>[0]> = {}) => {
  const onOpen = vi.fn();
  render(<PlayerList players={players} headshots={{}} serverName="Main" queue={0} error={null} onOpen={onOpen} map={map} {...props} />);
  return onOpen;
};

describe("PlayerList", () => {
  it("lists staff first with their badge and opens a row", () => {
    const onOpen = renderList();
    expect(screen.getByRole("heading", { name: "2 players in game" })).toBeInTheDocument();
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual(["BBobFireAdministrator", "AAnaLaw Enforcement (P) - 12"]);
    fireEvent.click(screen.getByRole("button", { name: /Ana/ }));
    expect(onOpen).toHaveBeenCalledWith(players[0]);
  });

  it("shows located players as markers in map mode", () => {
    const onOpen = renderList();
    fireEvent.click(screen.getByRole("button", { name: "Filter players" }));
    fireEvent.click(screen.getByRole("option", { name: "Map" }));
    expect(screen.getByRole("group", { name: "1 players on the map" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Ana, Law Enforcement (P) - 12" }));
    expect(onOpen).toHaveBeenCalledWith(players[0]);
  });

  it.each<[Partial<Parameters<typeof PlayerList>[0]>, string, string | null]>([
    [{ players: null, error: "Key missing" }, "Players in game", "The game server is not answering"],
    [{ players: null }, "Players in game", null],
    [{ players: [] }, "0 players in game", "No players in game"],
    [{ players: players.slice(0, 1) }, "1 player in game", null],
  ])("titles and fills its states", (props, title, text) => {
    renderList(props);
    expect(screen.getByRole("heading", { level: 2 })).toHaveTextContent(new RegExp(`^${title}$`));
    if (text) expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("offers no map without map data", () => {
    renderList({ map: null });
    fireEvent.click(screen.getByRole("button", { name: "Filter players" }));
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["Everyone", "Staff", "Fire", "Law Enforcement"]);
  });
});

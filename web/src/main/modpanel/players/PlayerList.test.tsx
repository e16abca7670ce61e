import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ErlcPlayer, MapData } from "../../../api/records";
import { PlayerList, WHOLE_LIST_MAX } from "./PlayerList";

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

describe("PlayerList with a long roster", () => {
  const ROW = 46;
  const VIEW = 500;
  // The list's top stands 120 px into its scrolling box, under the section's head and controls.
  const LIST_TOP = 120;
  let scrollTop = 0;
  const roster = (count: number): ErlcPlayer[] =>
    Array.from({ length: count }, (_, index) => ({ id: 1000 + index, username: `Player${String(index).padStart(4, "0")}`, team: "Civilian", staff: false }));

  beforeEach(() => {
    scrollTop = 0;
    const rect = (top: number, height: number) => ({ top, bottom: top + height, height, left: 0, right: 300, width: 300, x: 0, y: top }) as DOMRect;
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      if (this.tagName === "LI") return rect(0, ROW);
      if (this.tagName === "UL") return rect(LIST_TOP - scrollTop, 0);
      return rect(0, VIEW);
    });
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.dataset.scroller === undefined ? 0 : VIEW;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const renderRoster = (count: number) => {
    const onOpen = vi.fn();
    render(
      <div data-scroller="" style={{ overflowY: "auto" }}>
        <PlayerList players={roster(count)} headshots={{}} serverName="Main" queue={0} error={null} onOpen={onOpen} map={null} />
      </div>,
    );
    return onOpen;
  };
  const scrollTo = (top: number) => {
    scrollTop = top;
    act(() => {
      fireEvent.scroll(document.querySelector("[data-scroller]")!);
    });
  };
  const drawn = () =>
    screen.getAllByRole("listitem").map((item) => ({
      name: item.querySelector("[data-test='player-name']")?.textContent,
      position: Number(item.getAttribute("aria-posinset")),
      size: Number(item.getAttribute("aria-setsize")),
      skippedBefore: parseFloat(item.style.marginTop || "0"),
    }));
  const list = () => screen.getByRole("list");
  // What the drawn rows and the space around them add up to, the whole list's height with every row drawn.
  const listHeight = () => drawn().reduce((sum, row) => sum + row.skippedBefore + ROW, 0) + parseFloat(list().style.paddingBottom || "0");

  it("draws a short roster whole, without list positions", () => {
    renderRoster(WHOLE_LIST_MAX);
    expect(screen.getAllByRole("listitem")).toHaveLength(WHOLE_LIST_MAX);
    expect(screen.getAllByRole("listitem")[0]).not.toHaveAttribute("aria-setsize");
  });

  it("draws only the rows around the view and moves them as the list scrolls", () => {
    renderRoster(2000);
    expect(screen.getByRole("heading", { name: "2000 players in game" })).toBeInTheDocument();
    let rows = drawn();
    expect(rows.length).toBeLessThan(40);
    expect(rows[0]).toEqual({ name: "Player0000", position: 1, size: 2000, skippedBefore: 0 });
    expect(listHeight()).toBe(2000 * ROW);

    scrollTo(LIST_TOP + 1000 * ROW);
    rows = drawn();
    expect(rows.length).toBeLessThan(40);
    expect(rows.map((row) => row.name)).toContain("Player1000");
    expect(rows[0]!.skippedBefore).toBe((rows[0]!.position - 1) * ROW);
    expect(rows.map((row) => row.position)).toEqual(rows.map((_, index) => rows[0]!.position + index));
    expect(listHeight()).toBe(2000 * ROW);

    scrollTo(LIST_TOP + 2000 * ROW - VIEW);
    expect(drawn().at(-1)).toMatchObject({ name: "Player1999", position: 2000 });
    expect(list().style.paddingBottom).toBe("0px");
  });

  it("keeps the focused row drawn in its place while it has focus", () => {
    renderRoster(2000);
    const first = screen.getByRole("button", { name: /Player0000/ });
    act(() => first.focus());
    scrollTo(LIST_TOP + 1000 * ROW);
    expect(document.activeElement).toBe(first);
    const rows = drawn();
    expect(rows[0]).toMatchObject({ name: "Player0000", position: 1, skippedBefore: 0 });
    expect(rows[1]!.skippedBefore).toBe((rows[1]!.position - 2) * ROW);
    expect(listHeight()).toBe(2000 * ROW);

    act(() => first.blur());
    expect(screen.queryByRole("button", { name: /Player0000/ })).toBeNull();
  });

  it("draws the end of a list that a search shortened under the scroll position", () => {
    renderRoster(2000);
    scrollTo(LIST_TOP + 1800 * ROW);
    fireEvent.change(screen.getByRole("searchbox", { name: "Search players" }), { target: { value: "Player1" } });
    const rows = drawn();
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.every((row) => row.size === 1000 && row.position >= 1 && row.position <= 1000)).toBe(true);
    expect(rows.at(-1)).toMatchObject({ name: "Player1999", position: 1000 });
    expect(listHeight()).toBe(1000 * ROW);
  });
});

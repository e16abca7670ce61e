import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, onTestFinished, vi } from "vitest";
import type { MapData } from "../../../api/records";
import { GameMap } from "./GameMap";

const map: MapData = {
  images: { fall: { postals: "https://maps.example/p.png", blank: "https://maps.example/b.png" } },
  season: "fall",
  postals: false,
  zones: [{ id: "z", name: "County", kind: "aop", color: "#0f0", points: [[0, 0], [10, 0], [10, 10]] }],
};
const markers = [{ id: "501", label: "Ana, Police", point: [100, 200] as const, color: "#3b82f6" }];

describe("GameMap", () => {
  it("is a picture without a marker handler, and a group of marker buttons with one", () => {
    const { rerender } = render(<GameMap map={map} label="1 players on the map" markers={markers} />);
    expect(screen.getByRole("img", { name: "1 players on the map" })).toBeInTheDocument();
    expect(screen.queryByRole("button")).toBeNull();
    const onMarker = vi.fn();
    rerender(<GameMap map={map} label="1 players on the map" markers={markers} onMarker={onMarker} />);
    const marker = screen.getByRole("button", { name: "Ana, Police" });
    fireEvent.click(marker);
    fireEvent.keyDown(marker, { key: "Enter" });
    fireEvent.keyDown(marker, { key: " " });
    fireEvent.keyDown(marker, { key: "a" });
    expect(onMarker.mock.calls).toEqual([["501"], ["501"], ["501"]]);
  });

  it("loads the blank image through the site's endpoint and falls back to its own address", () => {
    const { container } = render(<GameMap map={map} label="Map" />);
    const image = container.querySelector("image") as SVGImageElement;
    expect(image.getAttribute("href")).toContain("/_next/image?url=https%3A%2F%2Fmaps.example%2Fb.png&w=2048&q=80");
    fireEvent.error(image);
    expect(container.querySelector("image")?.getAttribute("href")).toBe("https://maps.example/b.png");
  });

  it("gives way alone when the data cannot be drawn", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    // The test runner's source-map stack formatter writes to objects under the frozen prototype.
    const formatter = Error.prepareStackTrace;
    (Error as { prepareStackTrace?: unknown }).prepareStackTrace = undefined;
    onTestFinished(() => {
      Error.prepareStackTrace = formatter;
    });
    const broken = { ...map, zones: [{ ...map.zones[0], points: null }] } as unknown as MapData;
    render(
      <div>
        <GameMap map={broken} label="Map" />
        <p>Rest of the window</p>
      </div>,
    );
    expect(screen.getByRole("img", { name: "Map" })).toHaveTextContent("The map could not be drawn.");
    expect(screen.getByText("Rest of the window")).toBeInTheDocument();
  });
});

import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Select } from "../../../shared/controls";
import { rememberedOffset, rememberOffset } from "./cardRules";
import { FloatingCard } from "./FloatingCard";

function renderCard() {
  const onClose = vi.fn();
  render(
    <>
      <FloatingCard label="Player" title="Ana record" slot="test" onClose={onClose}>
        <button type="button">Inside</button>
      </FloatingCard>
      <div className="tolvo-menu">
        <span>Menu line</span>
      </div>
      <div className="tolvo-toast">
        <span>Toast line</span>
      </div>
      <div data-keep-card>
        <span>Kept</span>
      </div>
      <p>Outside</p>
    </>,
  );
  return onClose;
}

describe("FloatingCard", () => {
  it("closes on a press outside, but not inside it, in menus, toasts or marked elements", () => {
    const onClose = renderCard();
    for (const text of ["Inside", "Menu line", "Toast line", "Kept"]) fireEvent.pointerDown(screen.getByText(text));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByText("Outside"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on Escape anywhere and on its close button", () => {
    const onClose = renderCard();
    fireEvent.keyDown(document.body, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("dialog", { name: "Ana record" })).toHaveTextContent("Player");
  });
});

describe("FloatingCard and Escape", () => {
  function renderWithDropdown() {
    const onClose = vi.fn();
    render(
      <FloatingCard label="Player" title="Ana record" slot="escape" onClose={onClose}>
        <Select label="Punishment type" options={[{ value: "Warning", label: "Warning" }, { value: "Kick", label: "Kick" }]} value="Warning" onChange={vi.fn()} />
        <textarea aria-label="Reason" />
      </FloatingCard>,
    );
    return onClose;
  }
  it.each<[string, () => HTMLElement, boolean]>([
    ["in the open type dropdown", () => screen.getByRole("listbox", { name: "Punishment type" }), false],
    ["on the reason field", () => screen.getByRole("textbox", { name: "Reason" }), true],
  ])("an Escape pressed %s closes the card only outside an open dropdown", (_, target, closes) => {
    const onClose = renderWithDropdown();
    fireEvent.click(screen.getByRole("button", { name: "Punishment type" }));
    fireEvent.keyDown(target(), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(screen.getByRole("dialog", { name: "Ana record" })).toBeInTheDocument();
  });

  it("closes the dropdown first, then the card", async () => {
    const onClose = renderWithDropdown();
    fireEvent.click(screen.getByRole("button", { name: "Punishment type" }));
    fireEvent.keyDown(screen.getByRole("listbox"), { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("FloatingCard position", () => {
  // A 1000 by 700 window: the layer from (12, 44) to (988, 688); the card 372 px wide at its home, the
  // layer's top right corner, 4 px in.
  const layer = { left: 12, top: 44, right: 988, bottom: 688, width: 976, height: 644, x: 12, y: 44 };
  let cardHeight = 0;
  let resized: (() => void) | null = null;
  beforeEach(() => {
    const card = (element: HTMLElement) => element.classList.contains("tolvo-floating-card");
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return (this.classList.contains("tolvo-card-layer") ? layer : { left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0, x: 0, y: 0 }) as DOMRect;
    });
    vi.spyOn(HTMLElement.prototype, "offsetLeft", "get").mockImplementation(function (this: HTMLElement) {
      return card(this) ? 600 : 0;
    });
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
      return card(this) ? 372 : 0;
    });
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return card(this) ? cardHeight : 0;
    });
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: () => void) {
          resized = callback;
        }
        observe() {}
        disconnect() {
          resized = null;
        }
      },
    );
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    resized = null;
  });

  const shift = () => {
    const transform = screen.getByRole("dialog").style.transform;
    return [Number(/translateX\((-?[\d.]+)px\)/.exec(transform)?.[1] ?? 0), Number(/translateY\((-?[\d.]+)px\)/.exec(transform)?.[1] ?? 0)];
  };
  const open = (slot: string) =>
    render(
      <FloatingCard label="Player" title="Ana record" slot={slot} onClose={vi.fn()}>
        <p>Body</p>
      </FloatingCard>,
    );

  it.each<[string, { x: number; y: number }, number, number[]]>([
    ["a short card where it was left", { x: -300, y: 400 }, 200, [-300, 400]],
    ["a taller card back inside the window", { x: -300, y: 400 }, 500, [-300, 144]],
    ["a card left past the left edge back inside", { x: -900, y: 0 }, 200, [-600, 0]],
  ])("opens %s", async (slot, remembered, height, expected) => {
    rememberOffset(slot, remembered);
    cardHeight = height;
    open(slot);
    // The card's motion values reach its style on the next animation frame.
    await waitFor(() => expect(shift()).toEqual(expected));
  });

  it("moves a card that grows back inside the window, and leaves the remembered place alone", async () => {
    rememberOffset("grows", { x: 0, y: 400 });
    cardHeight = 200;
    open("grows");
    await waitFor(() => expect(shift()).toEqual([0, 400]));
    cardHeight = 300;
    act(() => resized?.());
    await waitFor(() => expect(shift()).toEqual([0, 344]));
    expect(rememberedOffset("grows")).toEqual({ x: 0, y: 400 });
  });
});

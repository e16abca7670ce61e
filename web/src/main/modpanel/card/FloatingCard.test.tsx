import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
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

import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Avatar } from "./Avatar";
import { initials } from "./initials";
import { TeamChip } from "./TeamChip";
import { teamTone } from "./teamTone";

describe("record texts", () => {
  it.each([
    ["  ", "?"],
    ["ana maria lopez", "AM"],
    ["ana", "A"],
  ])("initials(%j) gives %s", (name, text) => {
    expect(initials(name)).toBe(text);
  });

  it("tones teams", () => {
    expect(["POLICE", "Sheriff", "fire", "DOT", "Jail", "Civilian", null].map(teamTone)).toEqual([
      "police",
      "sheriff",
      "fire",
      "dot",
      "jail",
      "civilian",
      "civilian",
    ]);
  });
});

describe("record components", () => {
  it("shows initials when the avatar picture fails to load", () => {
    const { container } = render(<Avatar src="https://img.example/a.png" name="ana maria" round />);
    const image = container.querySelector("img") as HTMLImageElement;
    expect(image.getAttribute("alt")).toBe("");
    act(() => void image.dispatchEvent(new Event("error")));
    expect(container.textContent).toBe("AM");
    expect(container.firstElementChild?.getAttribute("aria-hidden")).toBe("true");
  });

  it("tones a team chip by its team", () => {
    const { container } = render(<TeamChip team="Sheriff" />);
    expect(container.firstElementChild).toHaveAttribute("data-tone", "sheriff");
    expect(render(<TeamChip team={null} />).container.textContent).toBe("No team");
  });
});

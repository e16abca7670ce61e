import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { RunningTime } from "./RunningTime";

describe("RunningTime", () => {
  it.each([
    ["0:09", "0:00"],
    ["9:59", "0:00"],
    ["10:00", "00:00"],
    ["1:00:00", "0:00:00"],
    ["12:34:56", "00:00:00"],
  ])("sizes the box for %s as %s, so it changes only when the time gains a digit", (text, size) => {
    const { container } = render(<RunningTime text={text} />);
    const box = container.querySelector(".tolvo-running-time");
    expect(box).toHaveAttribute("data-size", size);
    // The sizing text is drawn by the style sheet, never read out or copied with the time.
    expect(box).toHaveTextContent(new RegExp(`^${text}$`));
  });
});

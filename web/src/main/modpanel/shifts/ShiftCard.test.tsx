import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../../api/api";
import { syntheticApiError } from "../../../api/apiError";
import { clearCache } from "../../../api/responseCache";
import { AccountContext } from "../../account/AccountProvider";
import { ToastProvider } from "../../toasts/ToastProvider";
import { account, Providers, settle, shift, USER } from "../panel.fixture";
import { ShiftCard } from "./ShiftCard";
import { useAutoShift } from "./useAutoShift";
import { useShiftControl } from "./useShiftControl";

const onDuty = shift("1", { type: "Patrol" });

function Card() {
  return <ShiftCard guildId="100" control={useShiftControl()} />;
}

beforeEach(() => {
  vi.spyOn(api.shifts, "types").mockResolvedValue([{ name: "Patrol" }]);
});
afterEach(() => {
  vi.restoreAllMocks();
  clearCache();
});

describe("ShiftCard", () => {
  it("sends one request for two quick presses, then toasts and tells the page", async () => {
    vi.spyOn(api.shifts, "forUser").mockResolvedValue({ items: [onDuty], page: null });
    let finish: () => void = () => undefined;
    const end = vi.spyOn(api.shifts, "end").mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)));
    const changed = vi.fn();
    window.addEventListener("tolvo:shift-changed", changed);
    render(
      <Providers>
        <Card />
      </Providers>,
    );
    const button = await screen.findByRole("button", { name: "End Shift" });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(end).toHaveBeenCalledTimes(1);
    expect(button).toBeDisabled();
    await act(async () => finish());
    expect(await screen.findByText("Shift ended")).toBeInTheDocument();
    expect(changed).toHaveBeenCalledTimes(1);
    window.removeEventListener("tolvo:shift-changed", changed);
  });

  it("shows the service's detail when an action fails", async () => {
    vi.spyOn(api.shifts, "forUser").mockResolvedValue({ items: [], page: null });
    vi.spyOn(api.shifts, "start").mockRejectedValue(syntheticApiError(409, "Conflict", "You already have a shift.", "SHIFT_ACTIVE"));
    render(
      <Providers>
        <Card />
      </Providers>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Start Shift" }));
    expect(await screen.findByText("Couldn't start your shift")).toBeInTheDocument();
    expect(screen.getByText("You already have a shift.")).toBeInTheDocument();
  });
});

describe("ShiftCard greeting", () => {
  it.each<[string, string | null, string, string]>([
    ["a display name", "Ana Maria", "Hey, Ana Maria!", "AM"],
    ["no display name", null, "Hey, there!", "Y"],
    ["an empty display name", "", "Hey, there!", "Y"],
  ])("greets a user with %s", async (_, displayName, greeting, letters) => {
    vi.spyOn(api.shifts, "forUser").mockResolvedValue({ items: [], page: null });
    const { container } = render(
      <AccountContext.Provider value={{ ...account(), user: { ...USER, username: "kay_mod", displayName } }}>
        <ToastProvider>
          <Card />
        </ToastProvider>
      </AccountContext.Provider>,
    );
    await act(settle);
    const head = (selector: string) => container.querySelector(`.tolvo-shift-head ${selector}`)?.textContent;
    expect([head(".tolvo-shift-greeting"), head(".tolvo-avatar")]).toEqual([greeting, letters]);
  });
});

describe("useAutoShift", () => {
  function Auto({ running, mode }: { running: boolean | null; mode: "off" | "ask" | "automatic" }) {
    useAutoShift(running, mode);
    return null;
  }

  it("prompts once when the client is already running at sign-in, and not for a change of mode", async () => {
    vi.spyOn(api.shifts, "forUser").mockResolvedValue({ items: [], page: null });
    const start = vi.spyOn(api.shifts, "start").mockResolvedValue(undefined);
    const view = render(
      <Providers>
        <Auto running mode="ask" />
      </Providers>,
    );
    expect(await screen.findByText("Roblox is open")).toBeInTheDocument();
    view.rerender(
      <Providers>
        <Auto running mode="automatic" />
      </Providers>,
    );
    await act(settle);
    expect(start).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Start shift" }));
    await act(settle);
    expect(start).toHaveBeenCalledWith("100", "1", undefined);
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../../api/api";
import { page, Providers, punishment } from "../panel.fixture";
import { PunishmentLogList } from "./PunishmentLogList";

const list = () => vi.spyOn(api.punishments, "list");
const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

function renderList(refreshKey = 0, guildId = "100") {
  return render(
    <Providers>
      <PunishmentLogList guildId={guildId} me="1" refreshKey={refreshKey} canDelete now={0} onOpen={vi.fn()} />
    </Providers>,
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(api.members, "get").mockRejectedValue(new Error("no member"));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("PunishmentLogList delete", () => {
  it("arms one record at a time and deletes only on a second press within 3 s", async () => {
    list().mockResolvedValue(page([punishment("a", 20), punishment("b", 10)]));
    const remove = vi.spyOn(api.punishments, "remove").mockResolvedValue(undefined);
    renderList(0, "del-1");
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Delete the warning for usera" }));
    expect(screen.getByRole("button", { name: "Press again to delete" })).toHaveClass("tolvo-panic");
    fireEvent.click(screen.getByRole("button", { name: "Delete the warning for userb" }));
    expect(screen.getByRole("button", { name: "Delete the warning for usera" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Press again to delete" }));
    await flush();
    expect(remove.mock.calls).toEqual([["100", "b"]]);
    expect(screen.getByText("Punishment deleted")).toBeInTheDocument();
  });

  it("disarms after 3 s", async () => {
    list().mockResolvedValue(page([punishment("a", 20)]));
    const remove = vi.spyOn(api.punishments, "remove").mockResolvedValue(undefined);
    renderList(0, "del-2");
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Delete the warning for usera" }));
    await act(async () => vi.advanceTimersByTimeAsync(3_500));
    fireEvent.click(screen.getByRole("button", { name: "Delete the warning for usera" }));
    expect(remove).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Press again to delete" })).toBeInTheDocument();
  });
});

describe("PunishmentLogList loading", () => {
  it("drops the late first page of a superseded run", async () => {
    let answerOld: (value: ReturnType<typeof page>) => void = () => undefined;
    list()
      .mockImplementationOnce(() => new Promise((resolve) => (answerOld = resolve)))
      .mockResolvedValue(page([punishment("new", 30)]));
    const view = renderList(0, "late-1");
    view.rerender(
      <Providers>
        <PunishmentLogList guildId="late-1" me="1" refreshKey={1} canDelete now={0} onOpen={vi.fn()} />
      </Providers>,
    );
    await flush();
    answerOld(page([punishment("old", 10)]));
    await flush();
    expect(screen.getByText("usernew")).toBeInTheDocument();
    expect(screen.queryByText("userold")).toBeNull();
  });

  it("keeps older pages after Load More while a poll drops a record deleted elsewhere", async () => {
    const spy = list()
      .mockResolvedValueOnce(page([punishment("c", 30), punishment("b", 20)], "cur"))
      .mockResolvedValueOnce(page([punishment("a", 10)]))
      .mockResolvedValue(page([punishment("c", 30), punishment("x", 15)], "cur2"));
    renderList(0, "more-1");
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Load More" }));
    await flush();
    expect(spy.mock.calls[1]?.[1]).toEqual({ limit: 25, cursor: "cur" });
    await act(async () => vi.advanceTimersByTimeAsync(5_000));
    expect(["userc", "userx", "userb", "usera"].map((name) => screen.queryByText(name) !== null)).toEqual([true, true, false, true]);
    expect(screen.queryByRole("button", { name: "Load More" })).toBeNull();
  });

  it("shows the load error only before a first success, and only for http(s) evidence", async () => {
    list().mockRejectedValueOnce(new Error("down")).mockResolvedValue(
      page([punishment("a", 1, { proof: "https://clips.example/1" }), punishment("b", 1, { proof: "javascript:alert(1)" })]),
    );
    renderList(0, "err-1");
    await flush();
    expect(screen.getByText("Punishment logs could not be loaded.")).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTimeAsync(5_000));
    expect(screen.getAllByRole("link", { name: "Evidence" }).map((link) => link.getAttribute("href"))).toEqual(["https://clips.example/1"]);
  });
});

describe("PunishmentLogList record terms", () => {
  const endsTerm = () => screen.queryByText("Ends")?.nextElementSibling?.textContent ?? null;
  it.each<[string, Record<string, unknown>, RegExp | null]>([
    ["a permanent record", {}, null],
    ["a temporary record without an end", { temporary: true, expiresAt: undefined }, null],
    ["a temporary record whose end is null", { temporary: true, expiresAt: null }, null],
    ["a temporary record lifted early", { temporary: true, expiresAt: 1_700_000_000, liftedEarly: true }, /^Lifted early$/],
    ["a temporary record with an end", { temporary: true, expiresAt: 1_700_000_000 }, /2023/],
  ])("shows the end of %s", async (_, extra, ends) => {
    list().mockResolvedValue(page([punishment("a", 1, extra)]));
    renderList(0, `ends-${String(extra.expiresAt)}-${String(extra.liftedEarly)}-${String(extra.temporary)}`);
    await flush();
    expect(screen.getByText("usera")).toBeInTheDocument();
    if (ends === null) expect(endsTerm()).toBeNull();
    else expect(endsTerm()).toMatch(ends);
  });
});

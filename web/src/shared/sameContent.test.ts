import { describe, expect, it } from "vitest";
import { keepSameContent } from "./sameContent";

const held = {
  status: { name: "Main", joinKey: "k" },
  players: [
    { id: 1, username: "Ana" },
    { id: 2, username: "Bo" },
  ],
  headshots: { "1": "a.png" },
  queue: null as number[] | null,
};
type Held = typeof held;
const copy = (changes: Partial<Held> = {}): Held => ({ ...structuredClone(held), ...changes });

describe("keepSameContent", () => {
  it("keeps the held value when the next reads the same, whatever the order of its fields", () => {
    expect(keepSameContent(held, copy())).toBe(held);
    const reordered = { queue: null, headshots: { "1": "a.png" }, players: structuredClone(held.players), status: { joinKey: "k", name: "Main" } };
    expect(keepSameContent(held, reordered)).toBe(held);
  });

  const status = (value: Held) => value.status;
  const players = (value: Held) => value.players;
  const headshots = (value: Held) => value.headshots;
  const player = (index: number) => (value: Held) => value.players[index];
  it.each<[string, Held, ((value: Held) => unknown)[]]>([
    ["a changed field deep down", copy({ status: { name: "Renamed", joinKey: "k" } }), [players, headshots]],
    ["a player more at the end", copy({ players: [...structuredClone(held.players), { id: 3, username: "Cy" }] }), [status, player(0), player(1)]],
    ["a player fewer", copy({ players: [{ id: 1, username: "Ana" }] }), [status, player(0), headshots]],
    ["a list where there was null", copy({ queue: [] }), [status, players]],
    ["a field more", Object.assign(copy(), { extra: 1 }), [status, players]],
  ])("takes %s from the next value and keeps the held parts that read the same", (_case, next, kept) => {
    const joined = keepSameContent(held, next);
    expect(joined).not.toBe(held);
    expect(joined).toEqual(next);
    for (const part of kept) expect(part(joined)).toBe(part(held));
  });

  it("takes a field that was dropped as gone", () => {
    const { headshots: _dropped, ...rest } = copy();
    const joined = keepSameContent<object>(held, rest);
    expect(joined).toEqual(rest);
    expect(joined).not.toHaveProperty("headshots");
  });

  it("matches lists by position, so a new first item takes every item from the next value", () => {
    const next = [{ id: 0, username: "Zed" }, ...structuredClone(held.players)];
    const joined = keepSameContent(held.players, next);
    expect(joined).toEqual(next);
    expect(joined[1]).not.toBe(held.players[0]);
  });

  it.each<[string, unknown, unknown]>([
    ["nothing held", null, { a: 1 }],
    ["a list for a record", { a: 1 }, [1]],
    ["a text for a number", 1, "1"],
    ["another date", new Date(0), new Date(0)],
  ])("takes the next value when there is %s", (_case, before, next) => {
    expect(keepSameContent(before, next)).toBe(next);
  });
});

import { describe, expect, it } from "vitest";
import { requestedPlayer } from "./pageEvents";

describe("a player handed over from the overlay", () => {
  it.each([
    ["an id as the overlay sends it, digits as text", "501", 501],
    ["an id already a number", 501, 501],
    ["no id", null, null],
    ["text that is no id", "5O1", null],
    ["an empty text", "", null],
    ["a negative number", -3, null],
    ["a fraction", 1.5, null],
    ["digits too long for a whole number", "12345678901234567890", null],
  ])("keeps the player's name and reads %s", (_, id, expected) => {
    expect(requestedPlayer({ username: "Ana", id })).toEqual({ username: "Ana", id: expected });
  });
});

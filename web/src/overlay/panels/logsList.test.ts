import { describe, expect, it } from "vitest";
import { entriesBadge, formatLogDate, moderatorIds, moderatorName } from "./logsList";

describe("the logs panel's texts", () => {
  it.each([
    [0, "0 entries"],
    [1, "1 entry"],
    [2, "2 entries"],
  ])("%d records: %s", (count, text) => {
    expect(entriesBadge(count)).toBe(text);
  });

  it("names the moderator by member, else by whether one is recorded", () => {
    expect(moderatorName({ moderatorId: "9" }, { id: "9", displayName: "Cal", avatar: null })).toBe("Cal");
    expect(moderatorName({ moderatorId: "9" }, undefined)).toBe("Staff member");
    expect(moderatorName({ moderatorId: null }, undefined)).toBe("Unknown moderator");
    expect(moderatorIds([{ moderatorId: "9" }, { moderatorId: null }, { moderatorId: "4" }])).toEqual(["9", "4"]);
    expect(moderatorIds(null)).toEqual([]);
  });

  it("dates records in the user's locale", () => {
    expect(formatLogDate(Date.UTC(2025, 5, 14, 12) / 1000, "en-US")).toBe("6/14/2025");
  });
});

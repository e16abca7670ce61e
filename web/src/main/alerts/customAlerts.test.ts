import { describe, expect, it } from "vitest";
import { addRow, alertDescription, anyCustomAlert, customAlertMatches, DUPLICATE_HINT, newAlertId, USERNAME_HINT } from "./customAlerts";
import { customAlert } from "./alert.fixture";

describe("customAlertMatches", () => {
  it.each([
    ["a type in other case with space around", [customAlert()], "punishment", " kick", "100", true],
    ["an empty guildId on any server", [customAlert({ guildId: "" })], "punishment", "Kick", "999", true],
    ["another server's rule", [customAlert({ guildId: "200" })], "punishment", "Kick", "100", false],
    ["a switched-off rule", [customAlert({ enabled: false })], "punishment", "Kick", "100", false],
    ["another kind", [customAlert()], "join", "Kick", "100", false],
    ["a join name in other letter case", [customAlert({ kind: "join", value: "Builder_Bob" })], "join", "builder_bob", "100", true],
    ["an empty subject", [customAlert({ kind: "join", value: "Bob" })], "join", "", "100", false],
  ] as const)("%s", (_, alerts, kind, subject, server, expected) => {
    expect(customAlertMatches(alerts, kind, subject, server)).toBe(expected);
  });

  it("fires a rule on a type name over 40 characters, which the back end stored cut to 40", () => {
    const long = "Temporary-ban-pending-management-review-and-appeal";
    const stored = customAlert({ value: long.slice(0, 40) });
    expect(customAlertMatches([stored], "punishment", long, "100")).toBe(true);
    expect(customAlertMatches([stored], "punishment", long.slice(0, 39), "100")).toBe(false);
  });
});

describe("anyCustomAlert", () => {
  it("needs an enabled rule of the kind for the server, whatever its value", () => {
    expect(anyCustomAlert([customAlert({ value: "x" })], "punishment", "100")).toBe(true);
    expect(anyCustomAlert([customAlert({ enabled: false }), customAlert({ guildId: "200" }), customAlert({ kind: "join" })], "punishment", "100")).toBe(false);
  });
});

describe("alertDescription", () => {
  it("names the server, or any server", () => {
    expect(alertDescription(customAlert())).toBe("A Kick is logged in Main");
    expect(alertDescription(customAlert({ kind: "join", value: "Bob", server: "" }))).toBe("Bob joins any server");
  });
});

describe("addRow", () => {
  const base = { kind: "join" as const, username: "", chosenType: "", typeNames: ["Warning", "Kick"], serverId: "100", alerts: [] };

  it.each([
    ["spaces only", "   ", USERNAME_HINT, false],
    ["two characters", "ab", USERNAME_HINT, false],
    ["a hyphen", "bad-name", USERNAME_HINT, false],
    ["spaces around a valid name", "  Good_Name ", null, true],
    ["an empty field", "", null, false],
  ])("a username with %s", (_, username, hint, canAdd) => {
    expect(addRow({ ...base, username })).toMatchObject({ hint, canAdd });
  });

  it("trims the name it would add", () => {
    expect(addRow({ ...base, username: " Bob1 " }).value).toBe("Bob1");
  });

  it("takes the first type until one is chosen, and refuses without a server", () => {
    expect(addRow({ ...base, kind: "punishment" })).toEqual({ value: "Warning", hint: null, canAdd: true });
    expect(addRow({ ...base, kind: "punishment", chosenType: "Kick" }).value).toBe("Kick");
    expect(addRow({ ...base, kind: "punishment", serverId: null, typeNames: [] })).toEqual({ value: "", hint: null, canAdd: false });
    expect(addRow({ ...base, username: "Bob1", serverId: null }).canAdd).toBe(false);
  });

  it.each([
    ["the same type for this server, switched off", customAlert({ enabled: false }), true],
    ["the same type for another server", customAlert({ guildId: "200" }), false],
    ["the same type with an empty guildId", customAlert({ guildId: "" }), false],
    ["the same name in other case", customAlert({ kind: "join", value: "BOB1" }), true],
  ])("the duplicate hint for %s", (_, existing, duplicate) => {
    const kind = existing.kind;
    const row = addRow({ ...base, kind, username: "bob1", chosenType: "Kick", alerts: [existing] });
    expect(row.hint).toBe(duplicate ? DUPLICATE_HINT : null);
    expect(row.canAdd).toBe(!duplicate);
  });

  it("sees a rule on a long type name as a duplicate of that type", () => {
    const long = "Temporary ban pending management review and appeal";
    const row = addRow({ ...base, kind: "punishment", typeNames: [long], alerts: [customAlert({ value: long.slice(0, 40) })] });
    expect(row.hint).toBe(DUPLICATE_HINT);
  });
});

describe("newAlertId", () => {
  it("is al_, the time and a random part in base 36", () => {
    expect(newAlertId(1_700_000_000_000, () => 0.5)).toBe(`al_${(1_700_000_000_000).toString(36)}${(839_808).toString(36)}`);
    expect(newAlertId(0, () => 0)).toBe("al_00");
    expect(newAlertId(0, () => 0.9999999999)).toBe("al_0zzzz");
  });
});

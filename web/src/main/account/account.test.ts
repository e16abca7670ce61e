import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { syntheticApiError } from "../../api/apiError";
import { accountErrorText, authLinkErrorText, parseAuthLink } from "./authLinks";
import { VERIFIER_KEY, readPendingVerifier, writePendingVerifier } from "./pendingVerifier";
import { base64Url, challengeOf, createVerifier } from "./pkce";

const URL_SAFE = /^[A-Za-z0-9_-]+$/;

describe("the proof key", () => {
  it("makes a 64-character verifier and a 43-character challenge of the URL-safe alphabet", async () => {
    for (let i = 0; i < 20; i++) {
      const verifier = createVerifier();
      const challenge = await challengeOf(verifier);
      expect(verifier).toMatch(URL_SAFE);
      expect(verifier).toHaveLength(64);
      expect(challenge).toMatch(URL_SAFE);
      expect(challenge).toHaveLength(43);
    }
  });

  it("derives the S256 challenge", async () => {
    // RFC 7636, appendix B
    expect(await challengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")).toBe("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    expect(base64Url(new Uint8Array([251, 255]))).toBe("-_8");
  });
});

describe("the pending verifier", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.restoreAllMocks());

  it("lives for less than ten minutes", () => {
    writePendingVerifier("v", 1_000);
    expect(readPendingVerifier(1_000 + 599_999)).toBe("v");
    expect(readPendingVerifier(1_000 + 600_000)).toBeNull();
    expect(localStorage.getItem(VERIFIER_KEY)).not.toBeNull();
    writePendingVerifier(null);
    expect(localStorage.getItem(VERIFIER_KEY)).toBeNull();
  });

  it.each([["not json"], ["null"], ['{"value":5,"at":1}'], ['{"value":"v","at":"1"}'], ['"v"']])("reads %s as none and leaves it", (stored) => {
    localStorage.setItem(VERIFIER_KEY, stored);
    expect(readPendingVerifier(2)).toBeNull();
    expect(localStorage.getItem(VERIFIER_KEY)).toBe(stored);
  });

  it("ignores storage that refuses", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(() => writePendingVerifier("v")).not.toThrow();
    expect(readPendingVerifier()).toBeNull();
  });
});

describe("sign-in links", () => {
  it.each([
    ["tolvo://auth?ticket=abc", { kind: "ticket", ticket: "abc" }],
    ["tolvo://auth?ticket=abc&error=CANCELLED", { kind: "ticket", ticket: "abc" }],
    ["tolvo://auth?ticket=&error=CANCELLED", { kind: "error", error: "CANCELLED" }],
    ["tolvo://auth/?error=denied", { kind: "error", error: "denied" }],
    ["tolvo://auth", null],
    ["tolvo://other?ticket=abc", null],
    ["https://auth?ticket=abc", null],
    ["not a url", null],
  ])("reads %s", (address, expected) => {
    expect(parseAuthLink(address)).toEqual(expected);
  });

  it("words errors for the user", () => {
    expect(authLinkErrorText("CANCELLED")).toBe("Sign-in was cancelled in Discord.");
    expect(authLinkErrorText("access_denied")).toBe("Sign-in didn't finish. Try again from here.");
    expect(accountErrorText(syntheticApiError(400, "Bad", "The ticket expired.", "X"))).toBe("The ticket expired.");
    expect(accountErrorText(new Error("boom"))).toBe("Tolvo could not be reached. Check your connection and try again.");
  });
});

import { describe, expect, it } from "vitest";
import settingsFile from "../../../config/build.json";
import * as build from "./build";

describe("build constants", () => {
  it("expose every setting of config/build.json", () => {
    expect(build.buildSettings).toEqual(settingsFile);
  });

  it("name each setting as its own constant", () => {
    for (const [key, value] of Object.entries(settingsFile)) {
      expect(build).toHaveProperty(key, value);
    }
  });

  it("cannot be changed by page code", () => {
    expect(Object.isFrozen(build.buildSettings)).toBe(true);
  });
});

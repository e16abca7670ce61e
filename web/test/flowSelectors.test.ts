/// <reference types="node" />
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { classLookups, styleClasses, type FlowText } from "./flowSelectors";

const sourceFolder = join(__dirname, "../src");
const flowFolder = join(__dirname, "../../tests/webdriver");

const classes = styleClasses(
  readdirSync(sourceFolder, { recursive: true, encoding: "utf8" })
    .filter((path) => path.endsWith(".css"))
    .map((path) => readFileSync(join(sourceFolder, path), "utf8")),
);
const flows: FlowText[] = readdirSync(flowFolder)
  .filter((path) => path.endsWith(".py"))
  .map((path) => ({ path, text: readFileSync(join(flowFolder, path), "utf8") }));

describe("the real-program flows", () => {
  it("find no element by a style class", () => {
    expect(classes.size).toBeGreaterThan(100);
    expect(flows.length).toBeGreaterThan(10);
    const found = flows.flatMap((flow) => classLookups(flow, classes)).map(({ path, line, name }) => `${path}:${line}: ${name}`);
    expect(found, found.join("\n")).toHaveLength(0);
  });
});

describe("classLookups", () => {
  const styled = new Set(["tolvo-toast", "tolvo-toast-title"]);
  const lookups = (text: string) => classLookups({ path: "test_x.py", text }, styled).map((lookup) => lookup.name);

  it.each([
    ["a class selector", `shown_texts(driver, "[aria-label='Notifications'] .tolvo-toast-title")`, ["tolvo-toast-title"]],
    ["a class after a tag", `driver.find_elements("css selector", "button.tolvo-toast:hover")`, ["tolvo-toast"]],
    ["a lookup by class name", `driver.find_element("class name", "tolvo-toast")`, ["tolvo-toast"]],
    ["a script's class list", `"return [...document.getElementsByClassName('tolvo-toast')];"`, ["tolvo-toast"]],
    ["a test of the class attribute", `"tolvo-toast" in card.get_attribute("class")`, ["tolvo-toast"]],
    ["a partial match on the class attribute", `"[class*='tolvo-toa']"`, ["tolvo-toa"]],
    ["a later class in the attribute", `"[class~=\\"x tolvo-toast\\"]"`, ["tolvo-toast"]],
    ["data-test attributes", `"[data-test='toast-region'] [data-test='toast-title']"`, []],
    ["the program's links and names", `assert link.startswith("tolvo://auth?ticket=") and "tolvo-app://main/" and "tolvo-dunmo"`, []],
    ["a folder's prefix", `tempfile.mkdtemp(prefix="tolvo-update-flow-")`, []],
    ["a hidden file's name", `name.startswith(".tolvo-dunmo.update-")`, []],
    ["a longer name than a styled class", `".tolvo-toast-layer"`, []],
  ])("%s", (_case, text, names) => {
    expect(lookups(text)).toEqual(names);
  });

  it("gives each lookup's line", () => {
    const flow = { path: "test_x.py", text: 'import x\n\nTOASTS = ".tolvo-toast"\n' };
    expect(classLookups(flow, styled)).toEqual([{ path: "test_x.py", line: 3, name: "tolvo-toast" }]);
  });
});

describe("styleClasses", () => {
  it("reads the styled classes without their dots, and leaves numbers and other names alone", () => {
    expect([...styleClasses([".tolvo-toast:hover, .tolvo-row .tolvo-toast-title { opacity: .5; }", "@keyframes tolvo-pulse {}"])]).toEqual([
      "tolvo-toast",
      "tolvo-row",
      "tolvo-toast-title",
    ]);
  });
});

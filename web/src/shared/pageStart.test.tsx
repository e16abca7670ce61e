import { fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installPageGuards } from "./pageGuards";

describe("page guards", () => {
  let remove: () => void;
  beforeEach(() => {
    document.body.innerHTML = '<label id="label">Name</label><input id="field" /><div contenteditable="true"><b id="rich">x</b></div>';
    remove = installPageGuards();
  });
  afterEach(() => remove());

  const pressed = (init: KeyboardEventInit) => {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    document.getElementById("field")?.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it.each([
    ["Command+Shift+I", { key: "I", metaKey: true, shiftKey: true }, true],
    ["Control+Alt+J", { key: "j", ctrlKey: true, altKey: true }, true],
    ["Command+Shift+C", { key: "c", metaKey: true, shiftKey: true }, true],
    ["Command+U", { key: "u", metaKey: true }, true],
    ["F12", { key: "F12" }, true],
    ["Command+Shift+U", { key: "u", metaKey: true, shiftKey: true }, false],
    ["Command+C", { key: "c", metaKey: true }, false],
    ["Control+R", { key: "r", ctrlKey: true }, false],
  ])("%s blocked: %s", (_name, init, blocked) => {
    expect(pressed(init)).toBe(blocked);
  });

  it("keeps the context menu and selection for fields only", () => {
    const menuOn = (id: string) => fireEvent.contextMenu(document.getElementById(id) as Element);
    expect(menuOn("field")).toBe(true);
    expect(menuOn("rich")).toBe(true);
    expect(menuOn("label")).toBe(false);
    expect(fireEvent(document.getElementById("label") as Element, new Event("selectstart", { bubbles: true, cancelable: true }))).toBe(false);
    expect(fireEvent(document.getElementById("field") as Element, new Event("selectstart", { bubbles: true, cancelable: true }))).toBe(true);
    expect(fireEvent.dragStart(document.getElementById("field") as Element)).toBe(false);
  });

  it("are gone after removal", () => {
    remove();
    expect(fireEvent.contextMenu(document.getElementById("label") as Element)).toBe(true);
  });
});

describe("page start", () => {
  beforeEach(() => vi.resetModules());
  afterEach(() => {
    document.body.replaceChildren();
    vi.restoreAllMocks();
  });

  it("reports each uncaught error once however often it is installed", async () => {
    const { installErrorReporting } = await import("./errorReporting");
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    installErrorReporting("main");
    installErrorReporting("main");
    window.dispatchEvent(new ErrorEvent("error", { error: new TypeError("boom"), message: "boom" }));
    window.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    const rejection = new Event("unhandledrejection") as Event & { reason?: unknown };
    rejection.reason = "late failure";
    window.dispatchEvent(rejection);
    expect(errors.mock.calls.map(([line]) => line)).toEqual([
      "[main] Uncaught error: TypeError: boom",
      "[main] Uncaught error: Script error.",
      "[main] Unhandled rejection: late failure",
    ]);
  });

  it("stops with missing #root before installing anything", async () => {
    const { startPage } = await import("./startPage");
    const listen = vi.spyOn(document, "addEventListener");
    document.documentElement.classList.remove("dark");
    await expect(startPage("panel", () => null)).rejects.toThrow("missing #root");
    expect(listen).not.toHaveBeenCalled();
    expect(document.documentElement.classList.contains("dark")).toBe(false);
  });

  it("renders only once the page's wait is over", async () => {
    const { startPage } = await import("./startPage");
    document.body.innerHTML = '<div id="root"></div>';
    let ready!: () => void;
    const started = startPage("main", () => <p>ready</p>, new Promise<void>((resolve) => (ready = resolve)));
    await Promise.resolve();
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    expect(document.getElementById("root")?.textContent).toBe("");
    ready();
    const root = await started;
    await vi.waitFor(() => expect(document.getElementById("root")?.textContent).toBe("ready"));
    root.unmount();
  });
});

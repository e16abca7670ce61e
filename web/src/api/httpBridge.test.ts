import { afterEach, describe, expect, it } from "vitest";
import { installShellBridge, type InstalledBridge } from "../../test/shellBridge";
import { shellFetch } from "./httpBridge";

const base64 = (text: string) => btoa(text);

describe("the shell's HTTP bridge", () => {
  let bridge: InstalledBridge;
  afterEach(() => bridge.remove());

  const init = (signal = new AbortController().signal) => ({
    method: "POST",
    headers: { accept: "application/json", "content-type": "application/json" },
    body: '{"a":1}',
    connectTimeout: 10_000,
    signal,
  });

  it("sends the request through the plugin's commands and reads the body chunk by chunk", async () => {
    const chunks = [{ data: base64('{"data":'), done: false }, { data: base64('"ok"}'), done: false }, { data: "", done: true }];
    bridge = installShellBridge((cmd) => {
      if (cmd === "plugin:http|fetch") return 7;
      if (cmd === "plugin:http|fetch_send") return { status: 200, statusText: "OK", url: "u", headers: [["content-type", "application/json"]], rid: 8 };
      if (cmd === "plugin:http|fetch_read_body") return chunks.shift();
      return null;
    });
    const response = await shellFetch("https://api.example.test/v1/x", init());
    expect(await response.json()).toEqual({ data: "ok" });
    expect(response.headers.get("content-type")).toBe("application/json");
    expect(bridge.invoke.mock.calls.map(([cmd, payload]) => [cmd, payload])).toEqual([
      [
        "plugin:http|fetch",
        {
          clientConfig: {
            method: "POST",
            url: "https://api.example.test/v1/x",
            headers: [
              ["accept", "application/json"],
              ["content-type", "application/json"],
            ],
            data: '{"a":1}',
            connectTimeout: 10_000,
          },
        },
      ],
      ["plugin:http|fetch_send", { rid: 7 }],
      ["plugin:http|fetch_read_body", { rid: 8 }],
      ["plugin:http|fetch_read_body", { rid: 8 }],
      ["plugin:http|fetch_read_body", { rid: 8 }],
    ]);
  });

  it("gives a 204 reply no body", async () => {
    bridge = installShellBridge((cmd) =>
      cmd === "plugin:http|fetch" ? 1 : { status: 204, statusText: "No Content", url: "u", headers: [], rid: 2 },
    );
    const response = await shellFetch("https://api.example.test/v1/logout", init());
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
  });

  it("cancels the request when aborted before the reply, and the body when aborted while reading", async () => {
    const controller = new AbortController();
    bridge = installShellBridge((cmd) => (cmd === "plugin:http|fetch" ? 3 : new Promise(() => undefined)));
    const pending = shellFetch("https://api.example.test/v1/slow", init(controller.signal));
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    expect(bridge.invoke).toHaveBeenCalledWith("plugin:http|fetch_cancel", { rid: 3 }, undefined);
    bridge.remove();

    const reading = new AbortController();
    bridge = installShellBridge((cmd) => {
      if (cmd === "plugin:http|fetch") return 4;
      if (cmd === "plugin:http|fetch_send") return { status: 200, statusText: "OK", url: "u", headers: [], rid: 5 };
      if (cmd === "plugin:http|fetch_read_body") return new Promise(() => undefined);
      return null;
    });
    const response = await shellFetch("https://api.example.test/v1/stream", init(reading.signal));
    const read = response.text();
    reading.abort();
    await expect(read).rejects.toMatchObject({ name: "AbortError" });
    expect(bridge.invoke).toHaveBeenCalledWith("plugin:http|fetch_cancel_body", { rid: 5 }, undefined);
  });
});

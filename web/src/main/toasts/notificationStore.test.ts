import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  NOTIFICATIONS_KEY,
  appendNotification,
  clearNotifications,
  forgetLoadedNotifications,
  readNotifications,
  subscribeNotifications,
} from "./notificationStore";

beforeEach(() => {
  localStorage.clear();
  forgetLoadedNotifications();
});

describe("NotificationStore", () => {
  it.each([
    ["an empty object", "{}"],
    ["null", "null"],
    ["text that is not JSON", "not json"],
  ])("reads %s as an empty list", (_name, stored) => {
    localStorage.setItem(NOTIFICATIONS_KEY, stored);
    expect(readNotifications()).toEqual([]);
  });

  it("skips elements without a text id, a text title or a numeric at and keeps the rest as stored", () => {
    const good = { id: "a", title: "Hi", at: 5, extra: 1 };
    localStorage.setItem(NOTIFICATIONS_KEY, JSON.stringify([null, { id: 1, title: "x", at: 1 }, { id: "b", at: 1 }, { id: "c", title: "x", at: "1" }, good]));
    expect(readNotifications()).toEqual([good]);
  });

  it("returns the same list until a change, records newest first and keeps 200", () => {
    const first = readNotifications();
    expect(readNotifications()).toBe(first);
    for (let i = 1; i <= 201; i++) appendNotification({ title: `t${i}`, kind: "error", source: "Main" });
    const list = readNotifications();
    expect(list).toHaveLength(200);
    expect(list[0]).toMatchObject({ title: "t201", kind: "error", meta: null, body: null, source: "Main" });
    expect(list[199]?.title).toBe("t2");
    expect(JSON.parse(localStorage.getItem(NOTIFICATIONS_KEY) ?? "")).toHaveLength(200);
  });

  it("keeps a change in memory when storage refuses it", () => {
    const spy = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    appendNotification({ title: "kept" });
    expect(readNotifications()[0]?.title).toBe("kept");
    spy.mockRestore();
  });

  it("tells listeners of changes and reloads after another window's change", () => {
    const listener = vi.fn();
    const stop = subscribeNotifications(listener);
    appendNotification({ title: "one" });
    clearNotifications();
    expect(listener).toHaveBeenCalledTimes(2);
    localStorage.setItem(NOTIFICATIONS_KEY, JSON.stringify([{ id: "x", title: "elsewhere", at: 1 }]));
    window.dispatchEvent(new StorageEvent("storage", { key: NOTIFICATIONS_KEY }));
    expect(listener).toHaveBeenCalledTimes(3);
    expect(readNotifications().map((record) => record.title)).toEqual(["elsewhere"]);
    stop();
  });
});

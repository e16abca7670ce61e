import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { NotificationsPage } from "./NotificationsPage";
import { forgetLoadedNotifications, NOTIFICATIONS_KEY } from "./notificationStore";

const AT = Date.UTC(2026, 0, 5, 9, 30);
const stored = (extra: Record<string, unknown>) => ({ id: "n1", title: "Shift started", at: AT, ...extra });

const showPage = (records: unknown[]) => {
  localStorage.setItem(NOTIFICATIONS_KEY, JSON.stringify(records));
  forgetLoadedNotifications();
  render(<NotificationsPage />);
};
const row = () => screen.getByText("Shift started").closest("li");

beforeEach(() => localStorage.clear());

describe("the Notifications page shows what the store accepts", () => {
  it.each([
    ["a kind named like an object's own member", { kind: "constructor" }, "done"],
    ["another inherited name", { kind: "toString" }, "done"],
    ["a kind that is not text", { kind: 7 }, "done"],
    ["no kind", {}, "done"],
    ["a known kind", { kind: "modcall" }, "modcall"],
  ])("%s", (_name, extra, kind) => {
    showPage([stored(extra)]);
    expect(row()).toHaveAttribute("data-kind", kind);
  });

  it.each([
    ["a number meta", { meta: 12 }],
    ["an object body", { body: { text: "x" } }],
    ["a list source", { source: ["Main"] }],
  ])("lists a record with %s, with or without a search", (_name, extra) => {
    showPage([stored(extra)]);
    expect(row()).toBeInTheDocument();
    fireEvent.change(screen.getByPlaceholderText("Search notifications"), { target: { value: "shift" } });
    expect(row()).toBeInTheDocument();
    fireEvent.change(screen.getByPlaceholderText("Search notifications"), { target: { value: "main" } });
    expect(screen.getByText("Nothing matches")).toBeInTheDocument();
  });
});

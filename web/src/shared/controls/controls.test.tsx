import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { ActionSelect, Checkbox, PageSearchField, Select, Switch } from "./index";

const options = [
  { value: "a", label: "Alpha" },
  { value: "b", label: "Bravo", disabled: true },
  { value: "c", label: "Charlie" },
];

describe("Select", () => {
  it("shows the first option for an unknown value, and opens with the first line active and no check", () => {
    render(<Select options={options} value="zzz" onChange={() => undefined} label="Letter" />);
    const trigger = screen.getByRole("button", { name: "Letter" });
    expect(trigger).toHaveTextContent("Alpha");
    fireEvent.click(trigger);
    const lines = screen.getAllByRole("option");
    expect(lines[0]).toHaveAttribute("data-active", "true");
    expect(lines.filter((line) => line.getAttribute("aria-selected") === "true")).toEqual([]);
    expect(screen.getByRole("listbox", { name: "Letter" })).toHaveFocus();
  });

  it("moves with the keys, skips nothing but refuses disabled lines, and returns the focus", () => {
    const onChange = vi.fn();
    render(<Select options={options} value="a" onChange={onChange} label="Letter" />);
    const trigger = screen.getByRole("button", { name: "Letter" });
    fireEvent.keyDown(trigger, { key: "ArrowDown" });
    const menu = screen.getByRole("listbox");
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    fireEvent.keyDown(menu, { key: "Enter" });
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    fireEvent.keyDown(menu, { key: "End" });
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(screen.getAllByRole("option")[2]).toHaveAttribute("data-active", "true");
    fireEvent.keyDown(menu, { key: " " });
    expect(onChange).toHaveBeenCalledWith("c");
    expect(trigger).toHaveFocus();
  });

  it("does not report choosing the current option, and closes on Escape or a press outside", async () => {
    const onChange = vi.fn();
    render(<Select options={options} value="a" onChange={onChange} label="Letter" />);
    const trigger = screen.getByRole("button", { name: "Letter" });
    fireEvent.click(trigger);
    fireEvent.click(screen.getAllByRole("option")[0] as HTMLElement);
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(trigger);
    fireEvent.keyDown(screen.getByRole("listbox"), { key: "Escape" });
    expect(trigger).toHaveFocus();
    expect(trigger).toHaveAttribute("aria-expanded", "false");
    fireEvent.click(trigger);
    fireEvent.pointerDown(document.body);
    expect(trigger).toHaveAttribute("aria-expanded", "false");
  });
});

describe("PageSearchField", () => {
  function Search() {
    const [value, setValue] = useState("abc");
    return <PageSearchField value={value} placeholder="Search players" onChange={setValue} />;
  }

  it("empties on Escape and keeps the focus, then leaves on a second Escape", () => {
    render(<Search />);
    const input = screen.getByPlaceholderText("Search players");
    act(() => input.focus());
    fireEvent.keyDown(input, { key: "Escape" });
    expect(input).toHaveValue("");
    expect(input).toHaveFocus();
    fireEvent.keyDown(input, { key: "Escape" });
    expect(input).not.toHaveFocus();
  });

  it("offers a clear button only while there is text", () => {
    render(<Search />);
    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(screen.getByPlaceholderText("Search players")).toHaveValue("");
    expect(screen.queryByRole("button", { name: "Clear search" })).toBeNull();
  });
});

describe("toggles and menus", () => {
  // WebKit reports a choice only when its entry differs from the last one it reported on that element; a
  // value put back from script does not count as reported.
  const reported = new WeakMap<HTMLSelectElement, string>();
  function chooseAsWebKit(select: HTMLSelectElement, value: string) {
    select.value = value;
    if (reported.get(select) === value) return;
    reported.set(select, value);
    fireEvent.change(select);
  }

  it("runs every choice of an action menu, the same item twice too, and shows its label again", () => {
    const onSelect = vi.fn();
    const items = [
      { value: "usernames", label: "Usernames" },
      { value: "csv", label: "CSV" },
    ];
    render(<ActionSelect label="Copy as" items={items} onSelect={onSelect} />);
    const menu = () => screen.getByRole("combobox", { name: "Copy as" }) as HTMLSelectElement;
    for (const value of ["csv", "csv", "usernames", "csv"]) {
      chooseAsWebKit(menu(), value);
      expect(menu()).toHaveValue("");
      expect(menu().selectedOptions[0]?.textContent).toBe("Copy as");
    }
    expect(onSelect.mock.calls).toEqual([["csv"], ["csv"], ["usernames"], ["csv"]]);
  });

  it("keeps the keyboard focus on the action menu after a choice", () => {
    render(<ActionSelect label="Actions" items={[{ value: "kick", label: "Kick" }]} onSelect={() => undefined} />);
    const select = screen.getByRole("combobox", { name: "Actions" });
    select.focus();
    fireEvent.change(select, { target: { value: "kick" } });
    expect(screen.getByRole("combobox", { name: "Actions" })).toHaveFocus();
  });

  it.each([
    ["Switch", "switch", (checked: boolean, onChange: (value: boolean) => void) => <Switch checked={checked} label="Sounds" onChange={onChange} />],
    ["Checkbox", "checkbox", (checked: boolean, onChange: (value: boolean) => void) => <Checkbox checked={checked} label="Sounds" onChange={onChange} />],
  ])("%s reports the opposite value", (_name, role, make) => {
    const onChange = vi.fn();
    render(make(true, onChange));
    const toggle = screen.getByRole(role, { name: "Sounds" });
    expect(toggle).toHaveAttribute("aria-checked", "true");
    fireEvent.click(toggle);
    expect(onChange).toHaveBeenCalledWith(false);
  });
});

import { Check, ChevronDown } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { classNames } from "../classNames";
import { menuPlace, type MenuPlace } from "./selectMenuPlace";

// An option's value is one of the values its form field may hold, so a choice needs no conversion.
export interface SelectOption<T extends string = string> {
  value: T;
  label: string;
  disabled?: boolean;
}

export interface SelectProps<T extends string> {
  options: readonly SelectOption<T>[];
  value: T;
  onChange: (value: T) => void;
  label: string;
  className?: string;
}

const OPEN_KEYS = ["ArrowDown", "ArrowUp", "Enter", " "];

export function Select<T extends string>({ options, value, onChange, label, className }: SelectProps<T>) {
  const [place, setPlace] = useState<MenuPlace | null>(null);
  const [active, setActive] = useState(0);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const selectedIndex = options.findIndex((option) => option.value === value);
  const shown = options[selectedIndex] ?? options[0];
  const open = place !== null;

  const openMenu = () => {
    const box = trigger.current?.getBoundingClientRect();
    if (!box) return;
    setActive(Math.max(0, selectedIndex));
    setPlace(menuPlace(box, options.length, window.innerWidth, window.innerHeight));
  };
  const close = (refocus: boolean) => {
    setPlace(null);
    if (refocus) trigger.current?.focus();
  };
  const choose = (index: number) => {
    const option = options[index];
    if (!option || option.disabled) return;
    if (option.value !== value) onChange(option.value);
    close(true);
  };

  useEffect(() => {
    if (!open) return;
    menu.current?.focus();
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!trigger.current?.contains(target) && !menu.current?.contains(target)) close(false);
    };
    const onDismiss = () => close(false);
    document.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("resize", onDismiss);
    window.addEventListener("scroll", onDismiss, true);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("resize", onDismiss);
      window.removeEventListener("scroll", onDismiss, true);
    };
  }, [open]);

  const onTriggerKeyDown = (event: KeyboardEvent) => {
    if (open || !OPEN_KEYS.includes(event.key)) return;
    event.preventDefault();
    openMenu();
  };

  const onMenuKeyDown = (event: KeyboardEvent) => {
    const last = options.length - 1;
    const moves: Record<string, () => void> = {
      ArrowDown: () => setActive((index) => Math.min(last, index + 1)),
      ArrowUp: () => setActive((index) => Math.max(0, index - 1)),
      Home: () => setActive(0),
      End: () => setActive(last),
      Enter: () => choose(active),
      " ": () => choose(active),
      Escape: () => close(true),
    };
    if (event.key === "Tab") {
      close(false);
      trigger.current?.focus();
      return;
    }
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    move();
  };

  return (
    <>
      <button
        ref={trigger}
        type="button"
        className={classNames("tolvo-field tolvo-select", className)}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        aria-label={label}
        data-open={open}
        onClick={() => (open ? close(false) : openMenu())}
        onKeyDown={onTriggerKeyDown}
      >
        <span className="tolvo-select-value">{shown?.label}</span>
        <ChevronDown className="tolvo-select-knob" size={15} aria-hidden="true" />
      </button>
      {createPortal(
        <AnimatePresence>
          {place && (
            <motion.div
              ref={menu}
              id={menuId}
              key="menu"
              role="listbox"
              aria-label={label}
              tabIndex={-1}
              className="tolvo-menu tolvo-select-menu"
              style={{ position: "fixed", top: place.top, right: place.right, minWidth: place.minWidth }}
              initial={false}
              exit={{ opacity: 0, transition: { duration: 0.1 } }}
              aria-activedescendant={`${menuId}-${active}`}
              onKeyDown={onMenuKeyDown}
            >
              {options.map((option, index) => (
                <div
                  key={option.value}
                  id={`${menuId}-${index}`}
                  role="option"
                  aria-selected={index === selectedIndex}
                  aria-disabled={option.disabled || undefined}
                  data-active={index === active}
                  className={classNames("tolvo-menu-item", option.disabled && "tolvo-menu-item-disabled")}
                  onPointerMove={() => setActive(index)}
                  onClick={() => choose(index)}
                >
                  <span>{option.label}</span>
                  {index === selectedIndex && <Check className="tolvo-menu-check" size={14} aria-hidden="true" />}
                </div>
              ))}
            </motion.div>
          )}
        </AnimatePresence>,
        document.body,
      )}
    </>
  );
}

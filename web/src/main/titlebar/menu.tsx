// The title bar's drop-down menus: open state with outside-press and Escape closing, the panel and its entries.
import { AnimatePresence, motion } from "motion/react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { classNames } from "../../shared/classNames";

export function useMenuState() {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const toggle = useCallback(() => setOpen((was) => !was), []);
  const close = useCallback(() => setOpen(false), []);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (root.current && event.target instanceof Node && !root.current.contains(event.target)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", onPress, true);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  return { open, toggle, close, root };
}

export function MenuPanel({ open, align, children }: { open: boolean; align: "left" | "right"; children: ReactNode }) {
  return (
    <AnimatePresence>
      {open && (
        <motion.div
          role="menu"
          className="tolvo-menu tolvo-title-menu"
          data-align={align}
          initial={false}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0, pointerEvents: "none", transition: { duration: 0.1, ease: "easeOut" } }}
        >
          {children}
        </motion.div>
      )}
    </AnimatePresence>
  );
}

interface MenuItemProps {
  onSelect: () => void;
  active?: boolean;
  tone?: "bad";
  className?: string;
  children: ReactNode;
}

export function MenuItem({ onSelect, active = false, tone, className, children }: MenuItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      className={classNames("tolvo-menu-item", "tolvo-title-menu-item", className)}
      data-active={active}
      data-tone-bad={tone === "bad" || undefined}
      onClick={onSelect}
    >
      {children}
    </button>
  );
}

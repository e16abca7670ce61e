// A draggable card over the window that remembers where it was left.
import { X } from "lucide-react";
import { motion } from "motion/react";
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
import { AppIcon } from "../../../shared/controls";
import { MotionPresets } from "../../../styles/motion";
import { clampOffset, pressKeepsCard, rememberOffset, rememberedOffset, type Bounds, type Offset } from "./cardRules";
import { useLatest } from "../../../shared/useLatest";

export interface FloatingCardProps {
  label: string;
  title: string;
  slot: string;
  width?: number;
  onClose: () => void;
  children: ReactNode;
}

const boundsOf = (element: Element): Bounds => {
  const { left, top, right, bottom } = element.getBoundingClientRect();
  return { left, top, right, bottom };
};

interface Drag {
  pointer: { x: number; y: number };
  start: Offset;
  home: Bounds;
  layer: Bounds;
}

export function FloatingCard({ label, title, slot, width = 372, onClose, children }: FloatingCardProps) {
  const [offset, setOffset] = useState<Offset>(() => rememberedOffset(slot));
  const card = useRef<HTMLElement>(null);
  const layer = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  const latestClose = useLatest(onClose);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") latestClose.current();
    };
    const onPointerDown = (event: PointerEvent) => {
      if (!pressKeepsCard(event.target, card.current)) latestClose.current();
    };
    window.addEventListener("keydown", onKeyDown);
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, [latestClose]);

  const onHeaderPointerDown = (event: ReactPointerEvent) => {
    if (event.button !== 0 || (event.target as Element).closest("button") || !card.current || !layer.current) return;
    const box = boundsOf(card.current);
    const home = { left: box.left - offset.x, top: box.top - offset.y, right: box.right - offset.x, bottom: box.bottom - offset.y };
    drag.current = { pointer: { x: event.clientX, y: event.clientY }, start: offset, home, layer: boundsOf(layer.current) };
    (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
  };
  const onHeaderPointerMove = (event: ReactPointerEvent) => {
    const active = drag.current;
    if (!active) return;
    const wanted = { x: active.start.x + event.clientX - active.pointer.x, y: active.start.y + event.clientY - active.pointer.y };
    setOffset(clampOffset(wanted, active.home, active.layer));
  };
  const onHeaderPointerUp = () => {
    if (!drag.current) return;
    drag.current = null;
    setOffset((last) => {
      rememberOffset(slot, last);
      return last;
    });
  };

  return (
    <div ref={layer} className="tolvo-card-layer">
      <motion.section
        ref={card}
        role="dialog"
        aria-label={title}
        className="tolvo-card tolvo-floating-card"
        style={{ width, x: offset.x, y: offset.y, transformOrigin: "top right" }}
        initial={{ opacity: 0, scale: 0.96 }}
        animate={{ opacity: 1, scale: 1, transition: MotionPresets.springs.snappy }}
        exit={{ opacity: 0, scale: 0.97, transition: { duration: 0.14 } }}
      >
        <header
          className="tolvo-floating-card-head"
          onPointerDown={onHeaderPointerDown}
          onPointerMove={onHeaderPointerMove}
          onPointerUp={onHeaderPointerUp}
          onPointerCancel={onHeaderPointerUp}
        >
          <AppIcon className="tolvo-floating-card-icon" />
          <span className="tolvo-floating-card-label">{label}</span>
          <button type="button" aria-label="Close" className="tolvo-floating-card-close" onClick={onClose}>
            <X size={14} aria-hidden="true" />
          </button>
        </header>
        <div className="tolvo-floating-card-body tolvo-scroll">{children}</div>
      </motion.section>
    </div>
  );
}

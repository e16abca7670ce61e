// A draggable card over the window that remembers where it was left.
import { X } from "lucide-react";
import { motion } from "motion/react";
import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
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

// The card's box at offset 0, from its layout: neither the offset nor the appearing scale counts.
const homeOf = (card: HTMLElement, layer: Bounds): Bounds => {
  const left = layer.left + card.offsetLeft;
  const top = layer.top + card.offsetTop;
  return { left, top, right: left + card.offsetWidth, bottom: top + card.offsetHeight };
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

  // The remembered offset was right for another card and another window: keep the card inside the layer
  // on opening and whenever the card or the window changes size.
  useLayoutEffect(() => {
    const element = card.current;
    const frame = layer.current;
    if (!element || !frame) return;
    const keepInside = () => {
      const bounds = boundsOf(frame);
      setOffset((last) => {
        const kept = clampOffset(last, homeOf(element, bounds), bounds);
        return kept.x === last.x && kept.y === last.y ? last : kept;
      });
    };
    keepInside();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(keepInside);
    observer.observe(element);
    observer.observe(frame);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // An Escape that an open dropdown inside the card took closes only that dropdown.
      if (event.key === "Escape" && !event.defaultPrevented) latestClose.current();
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
    const bounds = boundsOf(layer.current);
    drag.current = { pointer: { x: event.clientX, y: event.clientY }, start: offset, home: homeOf(card.current, bounds), layer: bounds };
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
        <div className="tolvo-floating-card-body tolvo-scroll" data-test="card-body">{children}</div>
      </motion.section>
    </div>
  );
}

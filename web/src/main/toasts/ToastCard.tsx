// One card of the toast stack.
import { Bell, Check, Megaphone, ShieldUser, TriangleAlert, X, type LucideIcon } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useEffectEvent, useLayoutEffect, useRef, useState } from "react";
import { countBadge, emergencyTone, toastKind, type Toast, type ToastKind } from "./toastStack";

export const TOAST_ICONS: Readonly<Record<ToastKind, LucideIcon>> = {
  done: Check,
  prompt: Bell,
  error: TriangleAlert,
  modcall: ShieldUser,
  emergency: Megaphone,
};

interface ToastCardProps {
  toast: Toast;
  count: number;
  clipHeight?: number | null;
  onDismiss: () => void;
  onHeight?: (height: number) => void;
}

export function ToastCard({ toast, count, clipHeight = null, onDismiss, onHeight }: ToastCardProps) {
  const kind = toastKind(toast);
  const Icon = TOAST_ICONS[kind] ?? Check;
  const [pointed, setPointed] = useState(false);
  const [focused, setFocused] = useState(false);
  const card = useRef<HTMLDivElement>(null);

  // The height callback changes every render; the observer reports to the latest one.
  const measured = onHeight !== undefined;
  const reportHeight = useEffectEvent((height: number) => onHeight?.(height));
  useLayoutEffect(() => {
    const element = card.current;
    if (!element || !measured) return;
    reportHeight(element.offsetHeight);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => reportHeight(element.offsetHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, [measured]);

  const showSource = (pointed || focused) && toast.meta !== undefined && toast.source !== undefined;
  const light = toast.meta === undefined && toast.body === undefined;
  return (
    <div
      ref={card}
      className="tolvo-toast"
      data-test="toast"
      data-kind={kind}
      data-tone={kind === "emergency" ? emergencyTone(toast.team) : undefined}
      style={clipHeight === null ? undefined : { height: clipHeight, overflow: "hidden" }}
      onPointerEnter={() => setPointed(true)}
      onPointerLeave={() => setPointed(false)}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
    >
      <div className="tolvo-toast-tile">
        <Icon size={15} aria-hidden />
        {count > 1 && <span className="tolvo-toast-count">{countBadge(count)}</span>}
      </div>
      <div className="tolvo-toast-text">
        {toast.meta !== undefined && (
          <div className="tolvo-toast-meta">
            <AnimatePresence mode="wait" initial={false}>
              <motion.span key={showSource ? "source" : "meta"} initial={{ opacity: 0 }} animate={{ opacity: 1 }} exit={{ opacity: 0 }} transition={{ duration: 0.15 }}>
                {showSource ? `From ${toast.source}` : toast.meta}
              </motion.span>
            </AnimatePresence>
          </div>
        )}
        <div className="tolvo-toast-title" data-test="toast-title" data-light={light || undefined}>
          {toast.title}
        </div>
        {toast.body !== undefined && <div className="tolvo-toast-body" data-test="toast-body">{toast.body}</div>}
      </div>
      {toast.action && (
        <button
          type="button"
          className="tolvo-toast-action"
          onClick={() => {
            toast.action?.run();
            onDismiss();
          }}
        >
          {toast.action.label}
        </button>
      )}
      <button type="button" className="tolvo-toast-close" aria-label="Dismiss" onClick={onDismiss}>
        <X size={11} aria-hidden />
      </button>
    </div>
  );
}

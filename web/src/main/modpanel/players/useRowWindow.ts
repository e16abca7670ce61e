// Follows a list's place in its scrolling box and tells which of its rows to draw. It measures only when
// something moves (a scroll, a resize, the list changing), never on a timer or per frame.
import { useLayoutEffect, useState } from "react";
import { FIRST_ROWS, rowWindow, type ListView, type RowWindow } from "./rowWindow";

export interface MeasuredWindow extends RowWindow {
  pitch: number;
}

const scrolls = (element: Element) => /^(auto|scroll|overlay)$/.test(getComputedStyle(element).overflowY);

// The box that scrolls the list changes with the window's layout (a column, or the whole work area), so it
// is looked up at every measure.
function scrollingBox(list: Element): Element | null {
  for (let parent = list.parentElement; parent; parent = parent.parentElement) if (scrolls(parent)) return parent;
  return null;
}

function viewOf(list: Element): ListView {
  const listTop = list.getBoundingClientRect().top;
  const box = scrollingBox(list);
  let top = 0;
  let bottom = window.innerHeight;
  if (box) {
    const boxTop = box.getBoundingClientRect().top + box.clientTop;
    top = Math.max(top, boxTop);
    bottom = Math.min(bottom, boxTop + box.clientHeight);
  }
  return { top: top - listTop, bottom: bottom - listTop };
}

// Every row has the same height (names and team lines are cut to one line), so the first drawn row gives it.
function pitchOf(list: Element): number {
  const row = list.firstElementChild;
  if (!row) return 0;
  const gap = parseFloat(getComputedStyle(list).rowGap);
  return row.getBoundingClientRect().height + (Number.isFinite(gap) ? gap : 0);
}

const sameWindow = (a: MeasuredWindow, b: MeasuredWindow) => a.start === b.start && a.end === b.end && a.pitch === b.pitch;

// `list` is the list element while it is drawn windowed, null otherwise.
export function useRowWindow(list: HTMLElement | null, count: number): MeasuredWindow {
  const [measured, setMeasured] = useState<MeasuredWindow>(() => ({ start: 0, end: Math.min(count, FIRST_ROWS), pitch: 0 }));

  useLayoutEffect(() => {
    if (!list) return;
    const measure = () => {
      const measuredPitch = pitchOf(list);
      const view = viewOf(list);
      setMeasured((last) => {
        // A row not laid out (the window hidden) measures nothing; the last height still holds.
        const pitch = measuredPitch > 0 ? measuredPitch : last.pitch;
        const next = { ...rowWindow(count, pitch, view), pitch };
        return sameWindow(last, next) ? last : next;
      });
    };
    const onScroll = (event: Event) => {
      if (event.target instanceof Node && event.target.contains(list)) measure();
    };
    measure();
    // Scroll events do not bubble; caught on their way down, one listener hears whichever box scrolls.
    window.addEventListener("scroll", onScroll, { capture: true, passive: true });
    window.addEventListener("resize", measure);
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    sizes?.observe(list);
    return () => {
      window.removeEventListener("scroll", onScroll, { capture: true });
      window.removeEventListener("resize", measure);
      sizes?.disconnect();
    };
  }, [list, count]);

  // A window measured for a longer list keeps one row to draw until the next measure.
  const start = Math.min(measured.start, Math.max(count - 1, 0));
  return { start, end: Math.min(Math.max(measured.end, start + 1), count), pitch: measured.pitch };
}

// Follows an element's height with a spring and reports each whole-pixel step of the animated value.
import { animate, useMotionValue, type AnimationPlaybackControls, type MotionValue } from "motion/react";
import { useEffect, useRef, type RefObject } from "react";
import { layoutHeight } from "../shared/layoutHeight";
import { MotionPresets } from "../styles/motion";
import { heightTarget } from "./animatedHeight";
import { useLatest } from "../shared/useLatest";

export function useAnimatedHeight(report: (height: number) => void, min: number, max: number): [RefObject<HTMLDivElement | null>, MotionValue<number>] {
  const content = useRef<HTMLDivElement>(null);
  const height = useMotionValue(0);
  const reportRef = useLatest(report);

  useEffect(() => {
    let lastReported: number | null = null;
    const stopChanges = height.on("change", (value) => {
      const whole = Math.round(value);
      if (whole === lastReported) return;
      lastReported = whole;
      reportRef.current(whole);
    });
    return stopChanges;
  }, [height, reportRef]);

  useEffect(() => {
    const element = content.current;
    if (!element) return;
    let running: AnimationPlaybackControls | null = null;
    const observe = () => {
      const target = heightTarget(layoutHeight(element), min, max);
      if (target === Math.round(height.get())) return;
      running?.stop();
      if (height.get() === 0) height.set(target);
      else running = animate(height, target, MotionPresets.springs.smooth);
    };
    const sizes = new ResizeObserver(observe);
    sizes.observe(element);
    return () => {
      sizes.disconnect();
      running?.stop();
    };
  }, [height, min, max]);

  return [content, height];
}

// The animation values of every page, and the filter that keeps only fades when the system asks for
// reduced motion.
import { useReducedMotion, type Variant, type Variants } from "motion/react";
import { useMemo } from "react";

const springs = {
  snappy: { type: "spring", stiffness: 640, damping: 46, mass: 0.7 },
  smooth: { type: "spring", stiffness: 480, damping: 42, mass: 0.8 },
  press: { type: "spring", stiffness: 900, damping: 40, mass: 0.5 },
} as const;

const easings = {
  standard: [0.22, 1, 0.36, 1],
  exit: [0.4, 0, 1, 1],
} as const;

const durations = { fast: 0.12, base: 0.18 } as const;
const stagger = { tight: 0.02, base: 0.035, lead: 0.04 } as const;

export const MotionPresets = Object.freeze({ springs, easings, durations, stagger });

const fastFade = { duration: durations.fast, ease: easings.standard };

export const staggerContainer = (lead: number = stagger.lead, step: number = stagger.base): Variants => ({
  hidden: {},
  visible: { transition: { delayChildren: lead, staggerChildren: step } },
});

export const popIn: Variants = {
  hidden: { opacity: 0, scale: 0.94 },
  visible: { opacity: 1, scale: 1, transition: springs.snappy },
  gone: { opacity: 0, scale: 0.97, transition: { duration: durations.fast } },
};

export const riseIn: Variants = {
  hidden: { opacity: 0, y: 10, scale: 0.97 },
  visible: { opacity: 1, y: 0, scale: 1, transition: springs.smooth },
};

export const sidePanel: Variants = {
  hidden: (d: number) => ({ opacity: 0, x: -8 * d, scale: 0.98 }),
  visible: { opacity: 1, x: 0, scale: 1, transition: { ...springs.snappy, opacity: fastFade } },
  gone: (d: number) => ({ opacity: 0, x: -8 * d, scale: 0.98, transition: { duration: durations.fast, ease: easings.exit } }),
};

export const fadeUp: Variants = {
  hidden: { opacity: 0, y: 6 },
  visible: { opacity: 1, y: 0, transition: springs.snappy },
};

export const pressIn: Variants = {
  hidden: { opacity: 0, scale: 0.7 },
  visible: { opacity: 1, scale: 1, transition: springs.press },
  gone: { opacity: 0, scale: 0.7, transition: { duration: durations.fast } },
};

const MOVEMENT = ["x", "y", "scale"];

type Still = Exclude<Variant, (...args: never[]) => unknown>;

const withoutKeys = (state: Still): Still =>
  Object.fromEntries(Object.entries(state).filter(([key]) => !MOVEMENT.includes(key))) as Still;

function stillState(state: Variant): Variant {
  if (typeof state !== "function") return withoutKeys(state);
  return (...args: Parameters<typeof state>) => {
    const resolved = state(...args);
    return typeof resolved === "string" ? resolved : withoutKeys(resolved);
  };
}

// The variants without x, y and scale: only opacity and the transitions stay.
export function withoutMovement(variants: Variants): Variants {
  return Object.fromEntries(Object.entries(variants).map(([name, state]) => [name, stillState(state)]));
}

export function useMotionSafeVariants(variants: Variants): Variants {
  const reduced = useReducedMotion() ?? false;
  return useMemo(() => (reduced ? withoutMovement(variants) : variants), [reduced, variants]);
}

// The boot cover's progress track: a filled bar for a known share, else a sliding one.
import { motion } from "motion/react";

export function ProgressTrack({ percent, empty, still }: { percent: number | null; empty: boolean; still: boolean }) {
  // Each bar keeps its own element (by key): the fill must never inherit the slider's sideways shift.
  return (
    <div className="tolvo-boot-track" data-test="boot-track">
      {empty ? null : percent !== null ? (
        <motion.div key="fill" className="tolvo-boot-fill" data-test="boot-fill" initial={false} animate={{ width: `${percent}%` }} transition={{ duration: 0.2 }} />
      ) : (
        <motion.div
          key="slider"
          className="tolvo-boot-slider"
          data-test="boot-slider"
          initial={{ x: still ? "100%" : "-100%" }}
          animate={still ? { x: "100%" } : { x: ["-100%", "300%"] }}
          transition={still ? { duration: 0 } : { duration: 1.2, ease: "easeInOut", repeat: Infinity }}
        />
      )}
    </div>
  );
}

// The boot cover's progress track: a filled bar for a known share, else a sliding one.
import { motion } from "motion/react";

export function ProgressTrack({ percent, empty, still }: { percent: number | null; empty: boolean; still: boolean }) {
  return (
    <div className="tolvo-boot-track">
      {empty ? null : percent !== null ? (
        <motion.div className="tolvo-boot-fill" initial={false} animate={{ width: `${percent}%` }} transition={{ duration: 0.2 }} />
      ) : (
        <motion.div
          className="tolvo-boot-slider"
          initial={{ x: still ? "100%" : "-100%" }}
          animate={still ? { x: "100%" } : { x: ["-100%", "300%"] }}
          transition={still ? { duration: 0 } : { duration: 1.2, ease: "easeInOut", repeat: Infinity }}
        />
      )}
    </div>
  );
}

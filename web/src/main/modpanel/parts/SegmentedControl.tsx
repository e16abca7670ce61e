import { motion } from "motion/react";
import { memo, useId, type ReactElement } from "react";
import { MotionPresets } from "../../../styles/motion";
import type { SelectOption } from "../../../shared/controls";

export interface SegmentedControlProps<T extends string> {
  label: string;
  options: readonly SelectOption<T>[];
  value: T;
  onChange: (value: T) => void;
}

// Memoised: the pill is a shared-layout element, and each draw of it has the animation library measure the
// page's layout, which a live feed drawing again on every event would pay each time.
export const SegmentedControl = memo(function SegmentedControl<T extends string>({ label, options, value, onChange }: SegmentedControlProps<T>) {
  const pill = useId();
  return (
    <div role="group" aria-label={label} className="tolvo-segmented">
      {options.map((option) => {
        const chosen = option.value === value;
        return (
          <button key={option.value} type="button" aria-pressed={chosen} className="tolvo-segment" onClick={() => onChange(option.value)}>
            {chosen && <motion.span layoutId={pill} className="tolvo-segment-pill" transition={MotionPresets.springs.snappy} />}
            <span className="tolvo-segment-label">{option.label}</span>
          </button>
        );
      })}
    </div>
  );
}) as <T extends string>(props: SegmentedControlProps<T>) => ReactElement;

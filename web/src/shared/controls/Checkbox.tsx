import { Check } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { MotionPresets } from "../../styles/motion";
import { classNames } from "../classNames";

export interface CheckboxProps {
  checked: boolean;
  label: string;
  onChange: (checked: boolean) => void;
  className?: string;
}

export function Checkbox({ checked, label, onChange, className }: CheckboxProps) {
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={checked}
      aria-label={label}
      data-checked={checked}
      className={classNames("tolvo-checkbox", className)}
      onClick={() => onChange(!checked)}
    >
      <AnimatePresence initial={false}>
        {checked && (
          <motion.span
            key="mark"
            className="tolvo-checkbox-mark"
            initial={{ scale: 0.4, opacity: 0 }}
            animate={{ scale: 1, opacity: 1, transition: MotionPresets.springs.press }}
            exit={{ scale: 0.4, opacity: 0, transition: { duration: 0.1 } }}
          >
            <Check size={12} strokeWidth={3} aria-hidden="true" />
          </motion.span>
        )}
      </AnimatePresence>
    </button>
  );
}

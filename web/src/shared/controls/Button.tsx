import { motion, type HTMLMotionProps } from "motion/react";
import { forwardRef } from "react";
import { MotionPresets } from "../../styles/motion";
import { classNames } from "../classNames";

export type ButtonVariant = "default" | "secondary" | "ghost" | "outline" | "quiet" | "destructive";
export type ButtonSize = "xs" | "sm" | "md" | "icon" | "icon-sm" | "icon-xs";

export interface ButtonProps extends HTMLMotionProps<"button"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

const isIconSize = (size: ButtonSize) => size.startsWith("icon");

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "default", size = "md", type = "button", className, ...props },
  ref,
) {
  const icon = isIconSize(size);
  return (
    <motion.button
      ref={ref}
      type={type}
      className={classNames("tolvo-button", className)}
      data-variant={variant}
      data-size={size}
      whileHover={props.disabled ? undefined : icon ? { scale: 1.06 } : { y: -1 }}
      whileTap={props.disabled ? undefined : { scale: icon ? 0.92 : 0.975 }}
      transition={MotionPresets.springs.press}
      {...props}
    />
  );
});

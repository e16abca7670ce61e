// The menu under the tray icon: open the main window, or quit.
import { AppWindow, Power } from "lucide-react";
import { motion } from "motion/react";
import { useEffect } from "react";
import { NativeCommands } from "../shared/nativeCommands";
import { riseIn, useMotionSafeVariants } from "../styles/motion";
import { MENU_MAX_HEIGHT, MENU_MIN_HEIGHT, panelWindowHeight } from "./animatedHeight";
import { TrayMenuItem } from "./TrayMenuItem";
import { useAnimatedHeight } from "./useAnimatedHeight";

const reportHeight = (height: number) => void NativeCommands.resizePanel(panelWindowHeight(height));

export function TrayPanel() {
  const [content, height] = useAnimatedHeight(reportHeight, MENU_MIN_HEIGHT, MENU_MAX_HEIGHT);
  const variants = useMotionSafeVariants(riseIn);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") void NativeCommands.hidePanel();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const openMain = () => {
    void NativeCommands.hidePanel();
    void NativeCommands.showMain();
  };

  return (
    <div className="tolvo-menu-stage">
      <motion.nav className="tolvo-menu" data-window-shape aria-label="Tolvo Dunmo" style={{ height }} variants={variants} initial="hidden" animate="visible">
        <div ref={content} className="panel-menu-content">
          <TrayMenuItem icon={<AppWindow size={14} />} label="Open Tolvo Dunmo" onSelect={openMain} />
          <TrayMenuItem icon={<Power size={14} />} label="Quit" onSelect={() => void NativeCommands.quitApp()} />
        </div>
      </motion.nav>
    </div>
  );
}

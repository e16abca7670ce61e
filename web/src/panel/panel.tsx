import "../styles/shared.css";
import "./panelPage.css";
import { MotionConfig } from "motion/react";
import { startPage } from "../shared/startPage";
import { TrayPanel } from "./TrayPanel";

void startPage("panel", () => (
  <MotionConfig reducedMotion="user">
    <TrayPanel />
  </MotionConfig>
));

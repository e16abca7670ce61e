import "../styles/shared.css";
import "./overlayPage.css";
import { MotionConfig } from "motion/react";
import { sessionReady } from "../api/sessionStore";
import { startPage } from "../shared/startPage";
import { OverlayCard } from "./OverlayCard";

void startPage(
  "overlay",
  () => (
    <MotionConfig reducedMotion="user">
      <OverlayCard />
    </MotionConfig>
  ),
  sessionReady,
);

import "../styles/shared.css";
import "../styles/floating.css";
import { MotionConfig } from "motion/react";
import { sessionReady } from "../api/sessionStore";
import { startPage } from "../shared/startPage";
import { PagePlaceholder } from "../shared/PagePlaceholder";

void startPage(
  "overlay",
  () => (
    <MotionConfig reducedMotion="user">
      <PagePlaceholder window="overlay" />
    </MotionConfig>
  ),
  sessionReady,
);

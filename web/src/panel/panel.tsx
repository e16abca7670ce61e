import "../styles/shared.css";
import "../styles/floating.css";
import { MotionConfig } from "motion/react";
import { startPage } from "../shared/startPage";
import { PagePlaceholder } from "../shared/PagePlaceholder";

void startPage("panel", () => (
  <MotionConfig reducedMotion="user">
    <PagePlaceholder window="panel" />
  </MotionConfig>
));

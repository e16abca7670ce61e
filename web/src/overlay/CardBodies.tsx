import { TriangleAlert } from "lucide-react";
import { errorText, LOADING_CAPTIONS } from "./cardState";

export function LoadingView({ stage }: { stage: keyof typeof LOADING_CAPTIONS }) {
  return (
    <div className="ov-loading" role="status">
      <div className="ov-loading-bar ov-pulse" />
      <p className="ov-loading-caption">{LOADING_CAPTIONS[stage]}</p>
    </div>
  );
}

export function ErrorView({ message }: { message: string }) {
  return (
    <div className="ov-error" role="alert">
      <TriangleAlert size={13} className="ov-error-icon" aria-hidden="true" />
      <p className="ov-error-text">{errorText(message)}</p>
    </div>
  );
}

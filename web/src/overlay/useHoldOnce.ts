// Keeps the card from hiding by itself after the first interaction of a capture stage; one request per stage.
import { useCallback, useRef } from "react";
import { NativeCommands } from "../shared/nativeCommands";

export function useHoldOnce(stage: string): () => void {
  const held = useRef<{ stage: string; sent: boolean }>({ stage, sent: false });
  if (held.current.stage !== stage) held.current = { stage, sent: false };
  return useCallback(() => {
    if (held.current.sent) return;
    held.current.sent = true;
    void NativeCommands.holdOverlay();
  }, []);
}

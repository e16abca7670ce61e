// Keeps the card from hiding by itself after the first interaction of a capture stage; one request per stage.
import { useCallback, useLayoutEffect, useRef } from "react";
import { NativeCommands } from "../shared/nativeCommands";

export function useHoldOnce(stage: string): () => void {
  const held = useRef({ sent: false });
  // Each stage may send once more.
  useLayoutEffect(() => {
    held.current = { sent: false };
  }, [stage]);
  return useCallback(() => {
    if (held.current.sent) return;
    held.current.sent = true;
    void NativeCommands.holdOverlay();
  }, []);
}

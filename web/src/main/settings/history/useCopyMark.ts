// Copies a text and reports "copied" for a moment, but only once the clipboard has taken it.
import { useCallback, useEffect, useRef, useState } from "react";
import { writeClipboardText } from "../../../shared/shellPlugins";

export const COPY_MARK_MS = 1200;

export function useCopyMark(): [boolean, (text: string) => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = useCallback((text: string) => {
    writeClipboardText(text).then(
      () => {
        clearTimeout(timer.current);
        setCopied(true);
        timer.current = setTimeout(() => setCopied(false), COPY_MARK_MS);
      },
      () => undefined,
    );
  }, []);
  return [copied, copy];
}

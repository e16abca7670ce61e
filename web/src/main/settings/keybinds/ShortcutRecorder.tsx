// One shortcut as keycaps; pressed, it records the next key combination (or, where offered, a side or middle
// mouse button) and hands over its accelerator text.
import { motion } from "motion/react";
import { useCallback, useEffect, useRef, useState } from "react";
import { MotionPresets } from "../../../styles/motion";
import { thisComputer } from "./platform";
import { RECORDED_MOUSE_BUTTONS, comboFromKey, comboFromMouse, heldModifiers, keycapLabel, keycaps, type ModifierName } from "./shortcutKeys";
import { useLatest } from "../../../shared/useLatest";

export interface ShortcutRecorderProps {
  combo: string;
  label: string;
  placeholder?: string;
  autoStart?: boolean;
  onRecord: (combo: string) => void;
  onCancel?: () => void;
}

export function ShortcutRecorder({ combo, label, placeholder = "Set shortcut", autoStart = false, onRecord, onCancel }: ShortcutRecorderProps) {
  const { apple, mouse } = thisComputer();
  const [recording, setRecording] = useState(autoStart);
  const [held, setHeld] = useState<ModifierName[]>([]);
  const button = useRef<HTMLButtonElement>(null);
  // The listeners read the newest callbacks without being set up again.
  const callbacksRef = useLatest({ onRecord, onCancel });

  const stop = useCallback(() => {
    setRecording(false);
    setHeld([]);
  }, []);
  const cancel = useCallback(() => {
    stop();
    callbacksRef.current.onCancel?.();
  }, [stop, callbacksRef]);
  const record = useCallback(
    (text: string) => {
      stop();
      callbacksRef.current.onRecord(text);
    },
    [stop, callbacksRef],
  );

  useEffect(() => {
    if (autoStart) button.current?.focus();
  }, [autoStart]);

  useEffect(() => {
    if (!recording) return;
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if (event.key === "Escape") {
        cancel();
        return;
      }
      setHeld(heldModifiers(event, apple));
      const text = comboFromKey(event, apple);
      if (text !== null) record(text);
    };
    const onKeyUp = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      setHeld(heldModifiers(event, apple));
    };
    const onMouseDown = (event: MouseEvent) => {
      const text = comboFromMouse(event.button, event, apple);
      if (text === null) return;
      event.preventDefault();
      event.stopPropagation();
      record(text);
    };
    const swallowMouse = (event: MouseEvent) => {
      if (RECORDED_MOUSE_BUTTONS.includes(event.button)) event.preventDefault();
    };
    window.addEventListener("keydown", onKeyDown, true);
    window.addEventListener("keyup", onKeyUp, true);
    window.addEventListener("blur", cancel);
    if (mouse) {
      window.addEventListener("mousedown", onMouseDown, true);
      window.addEventListener("mouseup", swallowMouse, true);
      window.addEventListener("auxclick", swallowMouse, true);
    }
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      window.removeEventListener("keyup", onKeyUp, true);
      window.removeEventListener("blur", cancel);
      window.removeEventListener("mousedown", onMouseDown, true);
      window.removeEventListener("mouseup", swallowMouse, true);
      window.removeEventListener("auxclick", swallowMouse, true);
    };
  }, [recording, apple, mouse, cancel, record]);

  const caps = recording ? held.map((name) => keycapLabel(name, apple)) : combo === "" ? [] : keycaps(combo, apple);
  return (
    <button
      ref={button}
      type="button"
      className="tolvo-recorder"
      aria-label={`Change keybind for ${label}`}
      aria-live="polite"
      data-recording={recording || undefined}
      onClick={() => (recording ? cancel() : setRecording(true))}
      onBlur={() => {
        if (recording) cancel();
      }}
    >
      {caps.map((cap, index) => (
        <Keycap key={`${index}-${cap}`} label={cap} index={index} />
      ))}
      {recording && held.length > 0 && <Keycap label="?" index={held.length} ghost />}
      {recording && held.length === 0 && <span className="tolvo-recorder-prompt">{mouse ? "Press keys or a mouse button" : "Press keys"}</span>}
      {!recording && combo === "" && <span className="tolvo-recorder-placeholder">{placeholder}</span>}
    </button>
  );
}

function Keycap({ label, index, ghost = false }: { label: string; index: number; ghost?: boolean }) {
  return (
    <motion.kbd
      className="tolvo-keycap"
      data-wide={[...label].length > 1 || undefined}
      data-ghost={ghost || undefined}
      initial={{ opacity: 0, y: 2 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ ...MotionPresets.springs.snappy, delay: index * MotionPresets.stagger.tight }}
    >
      {label}
    </motion.kbd>
  );
}

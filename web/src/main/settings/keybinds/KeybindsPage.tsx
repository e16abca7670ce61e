// Settings > Keybinds: the capture shortcuts and the shortcuts that act on the open overlay. What it shows
// is always the back end's last answer; it keeps no shortcuts of its own.
import { Plus } from "lucide-react";
import { AnimatePresence, motion } from "motion/react";
import { useState } from "react";
import { Button, PageFrame, SettingsGroup, SettingsRow } from "../../../shared/controls";
import type { GlobalAction, KeybindPlatform, Keybinds } from "../../../shared/nativeRecords";
import { MotionPresets } from "../../../styles/motion";
import { thisComputer } from "./platform";
import { CaptureShortcutRow } from "./CaptureShortcutRow";
import { ACTION_LABELS } from "./keybindTexts";
import { ShortcutRecorder } from "./ShortcutRecorder";

export interface KeybindsPageProps {
  keybinds: Keybinds;
  conflict: boolean;
  onSaveCapture: (id: string | null, combo: string) => void;
  onDeleteCapture: (id: string) => void;
  onLabelCapture: (id: string, name: string, platform: KeybindPlatform) => void;
  onPromoteCapture: (id: string) => void;
  onSaveGlobal: (action: GlobalAction, combo: string) => void;
}

const fast = { duration: MotionPresets.durations.fast };

export function KeybindsPage({ keybinds, conflict, onSaveCapture, onDeleteCapture, onLabelCapture, onPromoteCapture, onSaveGlobal }: KeybindsPageProps) {
  const [adding, setAdding] = useState(false);
  const { mouse } = thisComputer();
  const footnote = mouse
    ? "Spare keys like Insert or F13 and the side mouse buttons work alone, and do nothing else while bound."
    : "Spare keys like Insert or F13 work alone, and do nothing else while bound.";
  return (
    <PageFrame title="Keybinds" description="Shortcuts work even while Roblox has focus.">
      <AnimatePresence initial={false}>
        {conflict && (
          <motion.div
            key="conflict"
            role="alert"
            className="tolvo-keybind-conflict"
            initial={{ opacity: 0, y: -4 }}
            animate={{ opacity: 1, y: 0, transition: fast }}
            exit={{ opacity: 0, transition: fast }}
          >
            That combination is already taken. Press a different one.
          </motion.div>
        )}
      </AnimatePresence>
      <SettingsGroup
        title="Capture"
        footnote={footnote}
        action={
          // Pressing "Add" must not first take the focus from the new row's recorder, which would cancel it.
          <Button variant="quiet" size="sm" onMouseDown={(event) => adding && event.preventDefault()} onClick={() => setAdding((shown) => !shown)}>
            <Plus size={14} aria-hidden />
            Add
          </Button>
        }
      >
        {keybinds.capture.map((keybind, position) => (
          <CaptureShortcutRow
            key={keybind.id}
            keybind={keybind}
            position={position}
            deletable={keybinds.capture.length > 1}
            onSave={onSaveCapture}
            onDelete={onDeleteCapture}
            onLabel={onLabelCapture}
            onPromote={onPromoteCapture}
          />
        ))}
        {adding && (
          <SettingsRow title="New shortcut" description={mouse ? "Press keys or a mouse button." : "Press keys."}>
            <ShortcutRecorder
              combo=""
              label="new capture shortcut"
              placeholder="Press keys"
              autoStart
              onRecord={(combo) => {
                setAdding(false);
                onSaveCapture(null, combo);
              }}
              onCancel={() => setAdding(false)}
            />
          </SettingsRow>
        )}
      </SettingsGroup>
      <SettingsGroup title="While the widget is open">
        {keybinds.global.map((keybind) => (
          <SettingsRow key={keybind.action} title={ACTION_LABELS[keybind.action] ?? keybind.action}>
            <ShortcutRecorder combo={keybind.combo} label={ACTION_LABELS[keybind.action] ?? keybind.action} onRecord={(combo) => onSaveGlobal(keybind.action, combo)} />
          </SettingsRow>
        ))}
      </SettingsGroup>
    </PageFrame>
  );
}

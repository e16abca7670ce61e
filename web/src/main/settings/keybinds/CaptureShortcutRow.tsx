// One capture shortcut: its name, where it works, its keys, and the buttons to make it primary or delete it.
import { Star, Trash2 } from "lucide-react";
import { Button, Select } from "../../../shared/controls";
import type { CaptureKeybind, KeybindPlatform } from "../../../shared/nativeRecords";
import { thisComputer } from "./platform";
import { PLATFORM_OPTIONS, defaultShortcutName, platformWarning, shownShortcutName } from "./keybindTexts";
import { ShortcutNameField } from "./ShortcutNameField";
import { ShortcutRecorder } from "./ShortcutRecorder";

interface CaptureShortcutRowProps {
  keybind: CaptureKeybind;
  position: number;
  deletable: boolean;
  onSave: (id: string, combo: string) => void;
  onDelete: (id: string) => void;
  onLabel: (id: string, name: string, platform: KeybindPlatform) => void;
  onPromote: (id: string) => void;
}

export function CaptureShortcutRow({ keybind, position, deletable, onSave, onDelete, onLabel, onPromote }: CaptureShortcutRowProps) {
  const shown = shownShortcutName(keybind, position);
  const warning = platformWarning(keybind.platform, thisComputer().platform);
  return (
    <div className="tolvo-settings-row tolvo-shortcut-row">
      <div className="tolvo-settings-row-text">
        <ShortcutNameField
          name={keybind.name}
          placeholder={defaultShortcutName(keybind, position)}
          onCommit={(name) => onLabel(keybind.id, name, keybind.platform)}
        />
        {warning && <div className="tolvo-shortcut-warning">{warning}</div>}
      </div>
      <div className="tolvo-settings-row-control tolvo-shortcut-controls">
        <Select
          label={`Where ${shown} works`}
          className="tolvo-shortcut-platform"
          options={PLATFORM_OPTIONS}
          value={keybind.platform}
          onChange={(platform) => onLabel(keybind.id, keybind.name, platform)}
        />
        <ShortcutRecorder combo={keybind.combo} label={shown} onRecord={(combo) => onSave(keybind.id, combo)} />
        {!keybind.isPrimary && (
          <Button variant="ghost" size="icon-sm" aria-label={`Make ${shown} primary`} title="Make primary" onClick={() => onPromote(keybind.id)}>
            <Star size={15} aria-hidden />
          </Button>
        )}
        {deletable && (
          <Button variant="ghost" size="icon-sm" aria-label={`Delete ${shown}`} title="Delete" onClick={() => onDelete(keybind.id)}>
            <Trash2 size={15} aria-hidden />
          </Button>
        )}
      </div>
    </div>
  );
}

// The editable name of a capture shortcut: it commits when it loses focus, and Escape takes the edit back.
import { Pencil } from "lucide-react";
import { useEffect, useRef, useState } from "react";

interface ShortcutNameFieldProps {
  name: string;
  placeholder: string;
  onCommit: (name: string) => void;
}

export function ShortcutNameField({ name, placeholder, onCommit }: ShortcutNameFieldProps) {
  const [text, setText] = useState(name);
  const reverting = useRef(false);
  useEffect(() => setText(name), [name]);
  return (
    <label className="tolvo-shortcut-name">
      <input
        type="text"
        value={text}
        maxLength={40}
        spellCheck={false}
        autoComplete="off"
        placeholder={placeholder}
        aria-label="Shortcut name"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          const field = event.currentTarget;
          if (event.key === "Enter") field.blur();
          if (event.key === "Escape") {
            reverting.current = true;
            setText(name);
            requestAnimationFrame(() => field.blur());
          }
        }}
        onBlur={() => {
          if (reverting.current) {
            reverting.current = false;
            return;
          }
          const trimmed = text.trim();
          if (trimmed !== name) onCommit(trimmed);
        }}
      />
      <Pencil className="tolvo-shortcut-name-mark" size={12} aria-hidden />
    </label>
  );
}

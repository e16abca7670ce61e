import { Bot } from "lucide-react";

// Stands for the game server itself where a person's avatar would be.
export function ServerGlyph() {
  return (
    <span className="tolvo-server-glyph" aria-hidden="true">
      <Bot size={14} />
    </span>
  );
}

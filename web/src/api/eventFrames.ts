// Frames of the service's live event stream ("event:" and "data:" lines, a blank line ending each frame).

export interface LiveEvent {
  event: string;
  data: unknown;
}

export interface ParsedFrames {
  frames: LiveEvent[];
  rest: string;
}

// "\r\n" and a lone "\r" end lines too.
export function parseEventFrames(text: string): ParsedFrames {
  const blocks = text.replace(/\r\n?/g, "\n").split("\n\n");
  const rest = blocks.pop() ?? "";
  const frames: LiveEvent[] = [];
  for (const block of blocks) {
    const frame = parseBlock(block);
    if (frame) frames.push(frame);
  }
  return { frames, rest };
}

function parseBlock(block: string): LiveEvent | null {
  let event: string | null = null;
  let data: string | null = null;
  for (const line of block.split("\n")) {
    if (line.startsWith("event:")) event = line.slice(6).trim();
    else if (line.startsWith("data:")) data = (data ?? "") + line.slice(5).trim();
  }
  if (event === null || data === null) return null;
  try {
    return { event, data: JSON.parse(data) };
  } catch {
    return null;
  }
}

// The largest unfinished frame kept; a longer one is dropped up to the next blank line.
export const MAX_FRAME_CHARS = 1 << 20;

// Turns the stream's text chunks into frames, with a capped buffer.
export class EventFrameDecoder {
  private buffer = "";
  private skipping = false;
  private afterCarriageReturn = false;

  constructor(private readonly maxChars = MAX_FRAME_CHARS) {}

  push(chunk: string): LiveEvent[] {
    // A "\r" that ended the last chunk already ended its line; a "\n" right after it belongs to it.
    if (this.afterCarriageReturn && chunk.startsWith("\n")) chunk = chunk.slice(1);
    this.afterCarriageReturn = chunk.endsWith("\r");
    let text = this.buffer + chunk.replace(/\r\n?/g, "\n");
    if (this.skipping) {
      const end = text.indexOf("\n\n");
      if (end < 0) {
        this.buffer = text.endsWith("\n") ? "\n" : "";
        return [];
      }
      this.skipping = false;
      text = text.slice(end + 2);
    }
    const { frames, rest } = parseEventFrames(text);
    this.skipping = rest.length > this.maxChars;
    this.buffer = this.skipping ? (rest.endsWith("\n") ? "\n" : "") : rest;
    return frames;
  }
}

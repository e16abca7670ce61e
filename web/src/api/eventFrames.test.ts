import { describe, expect, it } from "vitest";
import { EventFrameDecoder, parseEventFrames } from "./eventFrames";

describe("parseEventFrames", () => {
  it("joins trimmed data lines into one frame and keeps the unfinished rest", () => {
    const text = 'event: join\ndata: {"player":\ndata:  {"id":1}}\n\nevent: modcall';
    expect(parseEventFrames(text)).toEqual({ frames: [{ event: "join", data: { player: { id: 1 } } }], rest: "event: modcall" });
  });

  it.each([
    ["a block without an event line", 'data: {"a":1}\n\n'],
    ["a block without data", "event: heartbeat\n\n"],
    ["a block whose data is not JSON", "event: join\ndata: {nope\n\n"],
    ["comments, ids and retries alone", ": hi\nid: 4\nretry: 10\n\n"],
  ])("skips %s", (_case, text) => {
    expect(parseEventFrames(text)).toEqual({ frames: [], rest: "" });
  });

  it("lets a later event line win and ignores other fields", () => {
    expect(parseEventFrames("event: a\nid: 7\nevent: b\ndata: 1\n\n").frames).toEqual([{ event: "b", data: 1 }]);
  });

  it.each([
    ["CRLF", "event: a\r\ndata: 1\r\n\r\nevent: b\r\ndata: 2\r\n\r\n"],
    ["CR", "event: a\rdata: 1\r\revent: b\rdata: 2\r\r"],
  ])("accepts %s line ends", (_case, text) => {
    expect(parseEventFrames(text).frames).toEqual([
      { event: "a", data: 1 },
      { event: "b", data: 2 },
    ]);
  });
});

describe("EventFrameDecoder", () => {
  it("does not take a CRLF split across chunks for a blank line", () => {
    const decoder = new EventFrameDecoder();
    expect(decoder.push("event: a\r")).toEqual([]);
    expect(decoder.push("\ndata: 1\r")).toEqual([]);
    expect(decoder.push("\n\r\n")).toEqual([{ event: "a", data: 1 }]);
  });

  it("drops a frame that outgrows the buffer and carries on with the next", () => {
    const decoder = new EventFrameDecoder(64);
    expect(decoder.push(`event: big\ndata: "${"x".repeat(100)}`)).toEqual([]);
    expect(decoder.push("x".repeat(100))).toEqual([]);
    expect(decoder.push('x"\n')).toEqual([]);
    expect(decoder.push('\nevent: small\ndata: 2\n\n')).toEqual([{ event: "small", data: 2 }]);
  });
});

import { describe, expect, it, vi } from "vitest";
import { SoundPlayer } from "./alertSounds";

type Call = [string, ...number[]];

// Records what the player asks of the audio graph, on a clock that stands at `currentTime`.
class FakeAudioContext {
  state: "running" | "suspended" = "running";
  currentTime = 10;
  destination = {};
  resume = vi.fn(async () => undefined);
  suspend = vi.fn(async () => undefined);
  tones: { type: string; frequency: number; gain: Call[]; start: number; stop: number }[] = [];
  // What each oscillator runs when its tone has ended, in the order they were made.
  endings: (() => void)[] = [];

  createOscillator() {
    const tone = { type: "", frequency: 0, gain: [] as Call[], start: NaN, stop: NaN };
    this.tones.push(tone);
    const endings = this.endings;
    return {
      set onended(handler: () => void) {
        endings.push(handler);
      },
      set type(value: string) {
        tone.type = value;
      },
      frequency: {
        set value(value: number) {
          tone.frequency = value;
        },
      },
      // A tone's gain calls are those of the stage its oscillator feeds.
      connect: (stage: { calls: Call[] }) => (tone.gain = stage.calls),
      start: (at: number) => (tone.start = at),
      stop: (at: number) => (tone.stop = at),
    };
  }

  createGain() {
    const calls: Call[] = [];
    const record =
      (name: string) =>
      (...args: number[]) =>
        calls.push([name, ...args]);
    return {
      calls,
      gain: {
        setValueAtTime: record("setValueAtTime"),
        linearRampToValueAtTime: record("linearRampToValueAtTime"),
        exponentialRampToValueAtTime: record("exponentialRampToValueAtTime"),
      },
      connect: () => undefined,
    };
  }
}

function player() {
  const contexts: FakeAudioContext[] = [];
  const create = vi.fn(() => {
    const context = new FakeAudioContext();
    contexts.push(context);
    return context as unknown as AudioContext;
  });
  return { sounds: new SoundPlayer(create), contexts, create };
}

const close = (value: number) => expect.closeTo(value, 9);

describe("SoundPlayer", () => {
  it("schedules the ding's two triangle tones at volume 60: 0.15 and 0.0375", () => {
    const { sounds, contexts } = player();
    sounds.playDing(60);
    const [main, upper] = contexts[0]!.tones;
    expect(main).toEqual({
      type: "triangle",
      frequency: 1318.5,
      gain: [
        ["setValueAtTime", 0, close(10.02)],
        ["linearRampToValueAtTime", close(0.15), close(10.035)],
        ["exponentialRampToValueAtTime", 0.0001, close(10.92)],
      ],
      start: close(10.02),
      stop: close(10.94),
    });
    expect(upper).toMatchObject({ frequency: 2637, start: close(10.02), stop: close(10.49) });
    expect(upper!.gain[1]).toEqual(["linearRampToValueAtTime", close(0.0375), close(10.035)]);
  });

  it("schedules the chime's two rising notes at 0.096, the second after 0.12 s", () => {
    const { sounds, contexts } = player();
    sounds.playModCallChime(60);
    const [low, high] = contexts[0]!.tones;
    expect(low).toMatchObject({ frequency: 660, start: close(10.02), stop: close(10.16) });
    expect(low!.gain[1]).toEqual(["linearRampToValueAtTime", close(0.096), close(10.035)]);
    expect(high).toMatchObject({ frequency: 880, start: close(10.14), stop: close(10.38) });
    expect(high!.gain[2]).toEqual(["exponentialRampToValueAtTime", 0.0001, close(10.36)]);
  });

  it.each([
    [150, 0.25],
    [100, 0.25],
    [-5, null],
    [0, null],
    [Number.NaN, null],
  ])("volume %s peaks at %s", (volume, peak) => {
    const { sounds, contexts, create } = player();
    sounds.playDing(volume);
    expect(create).toHaveBeenCalledTimes(1);
    const tones = contexts[0]!.tones;
    if (peak === null) expect(tones).toEqual([]);
    else expect(tones[0]!.gain[1]).toEqual(["linearRampToValueAtTime", close(peak), close(10.035)]);
  });

  it("keeps one context, and asks a suspended one to resume for every sound without waiting", () => {
    const { sounds, contexts, create } = player();
    sounds.playDing(60);
    const context = contexts[0]!;
    context.state = "suspended";
    context.resume.mockReturnValue(new Promise(() => undefined));
    sounds.playDing(60);
    sounds.playDing(0);
    sounds.playModCallChime(60);
    expect(create).toHaveBeenCalledTimes(1);
    expect(context.resume).toHaveBeenCalledTimes(2);
    expect(context.tones).toHaveLength(6);
  });

  it("lets the context rest once the last tone of every sound has ended, and wakes it for the next sound", () => {
    const { sounds, contexts } = player();
    sounds.playDing(60);
    const context = contexts[0]!;
    sounds.playModCallChime(60);
    context.endings.slice(0, 3).forEach((ended) => ended());
    expect(context.suspend).not.toHaveBeenCalled();
    context.endings[3]!();
    expect(context.suspend).toHaveBeenCalledTimes(1);
    expect(context.resume).not.toHaveBeenCalled();

    // Still "running" while the rest is under way: the next sound asks to resume all the same.
    sounds.playDing(60);
    expect(context.resume).toHaveBeenCalledTimes(1);
    sounds.playDing(0);
    expect(context.resume).toHaveBeenCalledTimes(1);
  });

  it("makes the context ahead of the first sound and lets it rest, so the first sound only wakes it", () => {
    const { sounds, contexts, create } = player();
    sounds.prepare();
    const context = contexts[0]!;
    expect(context.suspend).toHaveBeenCalledTimes(1);
    expect(context.tones).toEqual([]);

    sounds.playModCallChime(60);
    sounds.prepare();
    expect(create).toHaveBeenCalledTimes(1);
    expect(context.resume).toHaveBeenCalledTimes(1);
    // A prepare while a sound plays leaves it playing.
    expect(context.suspend).toHaveBeenCalledTimes(1);
    expect(context.tones).toHaveLength(2);
  });

  it("stays silent when the context cannot be made, and tries again on the next request", () => {
    const context = new FakeAudioContext();
    const create = vi
      .fn<() => AudioContext>()
      .mockImplementationOnce(() => {
        throw new Error("no audio");
      })
      .mockImplementation(() => context as unknown as AudioContext);
    const sounds = new SoundPlayer(create);
    expect(() => sounds.playDing(60)).not.toThrow();
    sounds.playDing(60);
    expect(create).toHaveBeenCalledTimes(2);
    expect(context.tones).toHaveLength(2);
  });

  it("never throws when the audio graph fails or a resume is refused", () => {
    const context = new FakeAudioContext();
    context.state = "suspended";
    context.resume.mockRejectedValue(new Error("refused"));
    context.createOscillator = () => {
      throw new Error("broken");
    };
    const sounds = new SoundPlayer(() => context as unknown as AudioContext);
    expect(() => sounds.playModCallChime(60)).not.toThrow();
  });
});

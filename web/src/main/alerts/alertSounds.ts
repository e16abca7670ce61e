// The ding and the mod-call chime, synthesised with the page's one audio context.

interface Tone {
  after: number;
  frequency: number;
  duration: number;
  share: number;
}

interface Sound {
  maximum: number;
  tones: readonly Tone[];
}

export const DING: Sound = {
  maximum: 0.25,
  tones: [
    { after: 0, frequency: 1318.5, duration: 0.9, share: 1 },
    { after: 0, frequency: 2637, duration: 0.45, share: 0.25 },
  ],
};

export const MOD_CALL_CHIME: Sound = {
  maximum: 0.16,
  tones: [
    { after: 0, frequency: 660, duration: 0.12, share: 1 },
    { after: 0.12, frequency: 880, duration: 0.22, share: 1 },
  ],
};

const LEAD_IN = 0.02;
const ATTACK = 0.015;
const FLOOR = 0.0001;
const TAIL = 0.02;

export const peakGain = (volume: number, maximum: number): number => (Math.min(Math.max(volume, 0), 100) / 100) * maximum;

export type AudioContextFactory = () => AudioContext;

const pageAudioContext: AudioContextFactory = () => new AudioContext();

export class SoundPlayer {
  private context: AudioContext | null = null;

  constructor(private readonly createContext: AudioContextFactory = pageAudioContext) {}

  playDing = (volume: number): void => this.play(DING, volume);
  playModCallChime = (volume: number): void => this.play(MOD_CALL_CHIME, volume);

  // A sound is a courtesy: no audio, a refused context or a failed node leaves the page as it was.
  private play(sound: Sound, volume: number): void {
    try {
      const context = this.readyContext();
      if (context === null) return;
      const peak = peakGain(volume, sound.maximum);
      if (!(peak > 0)) return;
      const start = context.currentTime + LEAD_IN;
      for (const tone of sound.tones) scheduleTone(context, start + tone.after, tone.frequency, tone.duration, peak * tone.share);
    } catch {
      // nothing to report
    }
  }

  private readyContext(): AudioContext | null {
    if (this.context === null) {
      try {
        this.context = this.createContext();
      } catch {
        return null;
      }
    }
    if (this.context.state === "suspended") this.context.resume().catch(() => undefined);
    return this.context;
  }
}

function scheduleTone(context: AudioContext, at: number, frequency: number, duration: number, peak: number): void {
  const oscillator = context.createOscillator();
  const gain = context.createGain();
  oscillator.type = "triangle";
  oscillator.frequency.value = frequency;
  gain.gain.setValueAtTime(0, at);
  gain.gain.linearRampToValueAtTime(peak, at + ATTACK);
  gain.gain.exponentialRampToValueAtTime(FLOOR, at + duration);
  oscillator.connect(gain);
  gain.connect(context.destination);
  oscillator.start(at);
  oscillator.stop(at + duration + TAIL);
}

/** The page's two sounds, over one audio context made by the first request. */
export const AlertSounds = new SoundPlayer();
export const playDing = (volume: number): void => AlertSounds.playDing(volume);
export const playModCallChime = (volume: number): void => AlertSounds.playModCallChime(volume);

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
  // Tones scheduled and not yet ended: a running context renders silence between sounds, which keeps the
  // audio pipeline and its threads busy for the rest of the shift, so it rests once the last tone ended.
  private sounding = 0;
  private resting = false;

  constructor(private readonly createContext: AudioContextFactory = pageAudioContext) {}

  playDing = (volume: number): void => this.play(DING, volume);
  playModCallChime = (volume: number): void => this.play(MOD_CALL_CHIME, volume);

  // Making the context sets up the audio pipeline, which holds the page's thread for about 200 ms: made ahead
  // of the first sound, resting, that wait does not fall on the first alert (often a burst of them).
  prepare = (): void => {
    if (this.context !== null) return;
    const context = this.madeContext();
    if (context !== null) this.rest(context);
  };

  // A sound is a courtesy: no audio, a refused context or a failed node leaves the page as it was.
  private play(sound: Sound, volume: number): void {
    try {
      const context = this.madeContext();
      if (context === null) return;
      const peak = peakGain(volume, sound.maximum);
      if (!(peak > 0)) return;
      this.wake(context);
      const start = context.currentTime + LEAD_IN;
      for (const tone of sound.tones) {
        const oscillator = scheduleTone(context, start + tone.after, tone.frequency, tone.duration, peak * tone.share);
        this.sounding++;
        oscillator.onended = () => this.toneEnded(context);
      }
    } catch {
      // nothing to report
    }
  }

  private madeContext(): AudioContext | null {
    if (this.context === null) {
      try {
        this.context = this.createContext();
      } catch {
        return null;
      }
    }
    return this.context;
  }

  // Asked even while a rest is still under way: the resume is queued behind it, so the new tones play.
  private wake(context: AudioContext): void {
    if (context.state === "running" && !this.resting) return;
    this.resting = false;
    context.resume().catch(() => undefined);
  }

  private toneEnded(context: AudioContext): void {
    this.sounding = Math.max(0, this.sounding - 1);
    if (this.sounding > 0) return;
    this.rest(context);
  }

  private rest(context: AudioContext): void {
    this.resting = true;
    context.suspend().catch(() => undefined);
  }
}

function scheduleTone(context: AudioContext, at: number, frequency: number, duration: number, peak: number): OscillatorNode {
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
  return oscillator;
}

/** The page's two sounds, over one audio context made by the first request. */
export const AlertSounds = new SoundPlayer();
export const playDing = (volume: number): void => AlertSounds.playDing(volume);
export const playModCallChime = (volume: number): void => AlertSounds.playModCallChime(volume);
export const prepareAlertSounds = (): void => AlertSounds.prepare();

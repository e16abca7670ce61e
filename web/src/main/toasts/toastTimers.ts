// One-shot lifetimes of the stacked toasts, with the pause the pointer holds over the stack.
import { STACK_LIMITS } from "./toastStack";

interface TimerRecord {
  deadline: number;
  remaining: number;
  handle: ReturnType<typeof setTimeout> | null;
}

export class ToastTimers {
  private readonly records = new Map<number, TimerRecord>();
  private paused = false;

  constructor(private readonly onExpire: (id: number) => void, private readonly now: () => number = Date.now) {}

  get isPaused(): boolean {
    return this.paused;
  }

  start(id: number, ms: number): void {
    this.stop(id);
    const record: TimerRecord = { deadline: this.now() + ms, remaining: ms, handle: null };
    this.records.set(id, record);
    if (!this.paused) record.handle = setTimeout(() => this.expire(id), ms);
  }

  forget(id: number): void {
    this.stop(id);
    this.records.delete(id);
  }

  pause(): void {
    this.paused = true;
    const now = this.now();
    for (const [id, record] of this.records) {
      this.stop(id);
      record.remaining = Math.max(STACK_LIMITS.leastRemaining, record.deadline - now);
    }
  }

  resume(): void {
    this.paused = false;
    for (const [id, record] of [...this.records]) this.start(id, record.remaining);
  }

  clear(): void {
    for (const id of [...this.records.keys()]) this.forget(id);
  }

  private stop(id: number): void {
    const record = this.records.get(id);
    if (record?.handle != null) clearTimeout(record.handle);
    if (record) record.handle = null;
  }

  private expire(id: number): void {
    this.records.delete(id);
    this.onExpire(id);
  }
}

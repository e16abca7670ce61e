// The fake's memory: the state tests set, the clock, and the stores endpoints keep between requests.
import { randomBytes } from "node:crypto";
import type { HostMap } from "./hosts.ts";
import { defaultState, normaliseState, type FakeState } from "./state.ts";
import { EventHub } from "./service/events.ts";
import { SignIns } from "./service/signIns.ts";
import type { Reply } from "./http/route.ts";

export class World {
  state: FakeState = defaultState();
  readonly events = new EventHub(() => this.state.stream, () => this.nowSeconds());
  readonly signIns = new SignIns(this);
  /** "{user} {method} {path} {key}" → the reply first given for that idempotency key. */
  readonly idempotentReplies = new Map<string, Reply>();
  private idCounter = 0;

  constructor(readonly hosts: HostMap) {}

  /** Unix seconds: the fixed time of the state when set, else the wall clock. */
  nowSeconds(): number {
    return this.state.now ?? Math.floor(Date.now() / 1000);
  }

  nowIso(): string {
    return this.state.now === null ? new Date().toISOString() : new Date(this.state.now * 1000).toISOString();
  }

  nextId(prefix: string): string {
    this.idCounter++;
    return `${prefix}${this.idCounter}`;
  }

  randomToken(): string {
    return randomBytes(32).toString("base64url");
  }

  reset(): void {
    this.events.closeAll(false);
    this.signIns.clear();
    this.idempotentReplies.clear();
    this.state = defaultState();
    this.idCounter = 0;
  }

  replaceState(input: Parameters<typeof normaliseState>[0]): void {
    this.state = normaliseState(input);
  }
}

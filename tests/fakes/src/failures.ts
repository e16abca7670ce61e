// Failure injection: rules that make matching requests fail instead of reaching their endpoint. A rule
// matches by host, method and path pattern, lets its first `skip` matches through and then fails the next
// `times` matches (every further one when `times` is absent). The first rule that fails a request wins.
import { matchPath } from "./http/pattern.ts";
import { ServiceError } from "./http/reply.ts";

export type FailureAction =
  /** The service's error record with this status and code. */
  | { kind: "error"; status: number; code: string; detail?: string; error?: string; issues?: unknown[] }
  /**
   * Any body with any status, for example an HTML error page of a proxy; `bytesPerSecond` sends it slowly and
   * `withoutLength` without a Content-Length, as a slow download server does; with `encoding` "base64" the
   * body is the base64 form of the bytes to send (a binary package).
   */
  | { kind: "raw"; status: number; body: string; encoding?: "base64"; contentType?: string; bytesPerSecond?: number; withoutLength?: boolean }
  /** A reply whose body claims to be JSON but is cut short. */
  | { kind: "badJson"; status?: number }
  /** Holds the reply back `ms` milliseconds and then answers normally; without `ms` it never answers. */
  | { kind: "stall"; ms?: number }
  /** Closes the connection without any reply. */
  | { kind: "drop" }
  /** For event streams: opens the stream, then ends it after `afterEvents` events (0: at once); `abrupt` resets the connection instead of ending the body. */
  | { kind: "dropStream"; afterEvents?: number; abrupt?: boolean };

export interface FailureRuleInput {
  /** A host name or a host role ("api", "robloxUsers", "robloxMirrorUsers", ...); absent matches every host. */
  host?: string;
  method?: string;
  /** A path or a path pattern ("/v1/servers/:id/erlc/players", "/v1/*"); absent matches every path. */
  path?: string;
  skip?: number;
  times?: number;
  action: FailureAction;
}

export interface FailureRule extends FailureRuleInput {
  id: string;
  /** Matching requests seen so far. */
  seen: number;
  /** Requests this rule has failed so far. */
  applied: number;
}

const KINDS = ["error", "raw", "badJson", "stall", "drop", "dropStream"];

function invalid(detail: string): ServiceError {
  return new ServiceError(400, "INVALID_FAILURE_RULE", detail);
}

function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0;
}

function isStatus(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 100 && value <= 599;
}

export function validateRule(input: unknown): FailureRuleInput {
  if (typeof input !== "object" || input === null) throw invalid("a failure rule is a JSON object");
  const rule = input as Record<string, unknown>;
  for (const key of ["host", "method", "path"]) {
    if (rule[key] !== undefined && typeof rule[key] !== "string") throw invalid(`"${key}" must be text`);
  }
  for (const key of ["skip", "times"]) {
    if (rule[key] !== undefined && !isCount(rule[key])) throw invalid(`"${key}" must be a whole number of at least 0`);
  }
  const action = rule.action as Record<string, unknown> | undefined;
  if (typeof action !== "object" || action === null || !KINDS.includes(action.kind as string)) {
    throw invalid(`"action.kind" must be one of ${KINDS.join(", ")}`);
  }
  if (action.kind === "error" && (!isStatus(action.status) || typeof action.code !== "string")) {
    throw invalid('an "error" action needs a "status" (100-599) and a "code"');
  }
  if (action.kind === "raw" && (!isStatus(action.status) || typeof action.body !== "string")) {
    throw invalid('a "raw" action needs a "status" (100-599) and a text "body"');
  }
  if (action.kind === "raw" && action.bytesPerSecond !== undefined && (!isCount(action.bytesPerSecond) || action.bytesPerSecond === 0)) {
    throw invalid('"bytesPerSecond" must be a whole number of at least 1');
  }
  if (action.kind === "raw" && action.encoding !== undefined && action.encoding !== "base64") {
    throw invalid('"encoding" can only be "base64"');
  }
  if (action.kind === "raw" && action.withoutLength !== undefined && typeof action.withoutLength !== "boolean") {
    throw invalid('"withoutLength" must be true or false');
  }
  if (action.kind === "badJson" && action.status !== undefined && !isStatus(action.status)) {
    throw invalid('"status" must be 100-599');
  }
  if (action.kind === "stall" && action.ms !== undefined && !isCount(action.ms)) {
    throw invalid('"ms" must be a whole number of at least 0');
  }
  if (action.kind === "dropStream" && action.afterEvents !== undefined && !isCount(action.afterEvents)) {
    throw invalid('"afterEvents" must be a whole number of at least 0');
  }
  return rule as unknown as FailureRuleInput;
}

export class FailureRules {
  private rules: FailureRule[] = [];
  private nextId = 1;

  constructor(private readonly resolveHost: (roleOrHost: string) => string) {}

  add(input: FailureRuleInput): FailureRule {
    const rule: FailureRule = { ...validateRule(input), id: `rule-${this.nextId++}`, seen: 0, applied: 0 };
    this.rules.push(rule);
    return rule;
  }

  list(): FailureRule[] {
    return this.rules;
  }

  remove(id: string): boolean {
    const before = this.rules.length;
    this.rules = this.rules.filter((rule) => rule.id !== id);
    return this.rules.length !== before;
  }

  clear(): void {
    this.rules = [];
  }

  /** The rule that fails this request; every matching rule up to that one counts the request as seen. */
  take(host: string, method: string, path: string): FailureRule | null {
    for (const rule of this.rules) {
      if (rule.host && this.resolveHost(rule.host) !== host) continue;
      if (rule.method && rule.method.toUpperCase() !== method) continue;
      if (rule.path && !matchPath(rule.path, path)) continue;
      rule.seen++;
      if (rule.seen <= (rule.skip ?? 0)) continue;
      if (rule.times !== undefined && rule.applied >= rule.times) continue;
      rule.applied++;
      return rule;
    }
    return null;
  }
}

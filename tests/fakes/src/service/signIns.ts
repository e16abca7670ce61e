// Browser sign-in with a proof key: authorize binds a challenge to a pending sign-in, the browser step turns
// it into a one-time ticket (or an error), and redeem trades the ticket and the matching verifier for a session.
import { createHash } from "node:crypto";
import { ServiceError } from "../http/reply.ts";
import type { FakeSession, FakeUser } from "../state.ts";
import type { World } from "../world.ts";

const TICKET_LIFETIME_SECONDS = 600;
const SESSION_LIFETIME_SECONDS = 30 * 24 * 3600;
const CHALLENGE_SHAPE = /^[A-Za-z0-9_-]{43}$/;

interface PendingSignIn {
  id: string;
  challenge: string;
}

interface Ticket {
  challenge: string;
  userId: string;
  expiresAt: number;
}

export interface BrowserOutcome {
  /** The deep link the browser is sent back to. */
  link: string;
  ticket: string | null;
}

export function challengeOf(verifier: string): string {
  return createHash("sha256").update(verifier, "utf8").digest("base64url");
}

export class SignIns {
  private readonly pending = new Map<string, PendingSignIn>();
  private readonly tickets = new Map<string, Ticket>();
  private latest: string | null = null;

  constructor(private readonly world: World) {}

  clear(): void {
    this.pending.clear();
    this.tickets.clear();
    this.latest = null;
  }

  /** Gives the browser address of a new sign-in bound to the challenge. */
  authorize(challenge: string | null): string {
    if (!challenge || !CHALLENGE_SHAPE.test(challenge)) {
      throw new ServiceError(400, "VALIDATION_ERROR", "The sign-in request is not valid.", [
        { path: ["challenge"], message: "Expected 43 base64url characters" },
      ]);
    }
    const id = this.world.nextId("signin-");
    this.pending.set(id, { id, challenge });
    this.latest = id;
    return `https://${this.world.hosts.web}/desktop/sign-in?request=${encodeURIComponent(id)}`;
  }

  /**
   * The browser step: signs in as the state's sign-in user (or `userId`), or comes back with the state's
   * sign-in error. Without a request id it finishes the latest sign-in.
   */
  completeInBrowser(requestId: string | null, userId: string | null = null): BrowserOutcome {
    const id = requestId ?? this.latest;
    const request = id === null ? undefined : this.pending.get(id);
    if (!request) throw new ServiceError(404, "SIGN_IN_NOT_FOUND", "There is no sign-in waiting for the browser.");
    this.pending.delete(request.id);
    const { signIn } = this.world.state;
    if (signIn.error) return { link: `tolvo://auth?error=${encodeURIComponent(signIn.error)}`, ticket: null };
    const who = userId ?? signIn.userId;
    if (!who || !this.world.state.users.some((user) => user.id === who)) {
      throw new ServiceError(409, "SIGN_IN_USER_UNKNOWN", "The fake has no user to sign in as; set signIn.userId.");
    }
    const ticket = this.world.randomToken();
    this.tickets.set(ticket, {
      challenge: request.challenge,
      userId: who,
      expiresAt: this.world.nowSeconds() + TICKET_LIFETIME_SECONDS,
    });
    return { link: `tolvo://auth?ticket=${encodeURIComponent(ticket)}`, ticket };
  }

  redeem(ticketText: unknown, verifier: unknown): { session: string; expiresAt: number; user: ReturnType<typeof publicUser> } {
    if (typeof ticketText !== "string" || typeof verifier !== "string") {
      throw new ServiceError(400, "VALIDATION_ERROR", "The sign-in request is not valid.", [
        ...(typeof ticketText === "string" ? [] : [{ path: ["ticket"], message: "Expected text" }]),
        ...(typeof verifier === "string" ? [] : [{ path: ["verifier"], message: "Expected text" }]),
      ]);
    }
    const ticket = this.tickets.get(ticketText);
    const now = this.world.nowSeconds();
    if (!ticket || ticket.expiresAt <= now) {
      throw new ServiceError(400, "INVALID_TICKET", "This sign-in has expired. Start again from the app.");
    }
    if (challengeOf(verifier) !== ticket.challenge) {
      throw new ServiceError(400, "INVALID_VERIFIER", "This sign-in was started somewhere else. Start again from the app.");
    }
    this.tickets.delete(ticketText);
    const user = this.world.state.users.find((candidate) => candidate.id === ticket.userId);
    if (!user) throw new ServiceError(400, "INVALID_TICKET", "This sign-in has expired. Start again from the app.");
    const session: FakeSession = { token: this.world.randomToken(), userId: user.id, expiresAt: now + SESSION_LIFETIME_SECONDS };
    this.world.state.sessions.push(session);
    return { session: session.token, expiresAt: session.expiresAt, user: publicUser(user) };
  }
}

/** A user as the service shows it, without the account link. */
export function publicUser(user: FakeUser): { id: string; username: string; displayName: string | null; avatar: string | null } {
  return { id: user.id, username: user.username, displayName: user.displayName, avatar: user.avatar };
}

// The user's sign-in across restarts and windows. The record lives in local storage without its token;
// inside the shell the token lives only in the keychain, reached through the back end.
import { logError } from "../shared/frontendLog";
import type { ServiceSession } from "./records";

export const SESSION_KEY = "tolvo.session";

export interface SessionStoreDeps {
  storage: () => Storage | null;
  inShell: () => boolean;
  invoke: <T>(command: string, args?: Record<string, unknown>) => Promise<T>;
  now: () => number;
}

type StoredRecord = Omit<ServiceSession, "session"> & { session?: unknown };

function withoutToken(session: ServiceSession): Omit<ServiceSession, "session"> {
  const { session: _token, ...record } = session;
  return record;
}

export class SessionStore {
  private loaded: ServiceSession | null = null;
  // A token that still lives only in the stored record because moving it to the keychain failed.
  private unmovedToken: string | null = null;
  // Counts the changes of `loaded`; a load whose keychain answer arrives after a newer change drops it.
  private changes = 0;

  constructor(private readonly deps: SessionStoreDeps) {}

  current(): ServiceSession | null {
    const session = this.loaded;
    return session && session.expiresAt * 1000 > this.deps.now() ? session : null;
  }

  async load(): Promise<void> {
    const change = ++this.changes;
    const record = this.readRecord();
    if (!this.deps.inShell()) {
      this.loaded = record && typeof record.session === "string" ? ({ ...record, session: record.session } as ServiceSession) : null;
      return;
    }
    if (record && typeof record.session === "string" && record.session !== "") {
      const session = { ...record, session: record.session } as ServiceSession;
      this.loaded = session;
      this.unmovedToken = session.session;
      try {
        await this.deps.invoke("store_session_token", { token: session.session });
      } catch (error) {
        logError("auth", error, "Could not update the keychain");
        return;
      }
      if (this.unmovedToken === session.session) this.unmovedToken = null;
      if (this.loaded === session) this.writeRecord(withoutToken(session));
      return;
    }
    if (!record) {
      this.loaded = null;
      return;
    }
    let session: ServiceSession | null = null;
    try {
      const token = await this.deps.invoke<string | null>("session_token");
      session = token ? ({ ...record, session: token } as ServiceSession) : null;
    } catch (error) {
      logError("auth", error, "Could not read the keychain");
    }
    if (change === this.changes) this.loaded = session;
  }

  set(next: ServiceSession | null): Promise<void> {
    const tokenChanges = (next?.session ?? null) !== (this.loaded?.session ?? null);
    this.loaded = next;
    this.changes++;
    if (!this.deps.inShell()) {
      this.writeRecord(next);
      return Promise.resolve();
    }
    if (!tokenChanges) {
      // Until the keychain holds it, the token stays in the record rather than being lost.
      const keepToken = next !== null && next.session === this.unmovedToken;
      this.writeRecord(next && (keepToken ? next : withoutToken(next)));
      return Promise.resolve();
    }
    this.unmovedToken = null;
    return this.deps
      .invoke("store_session_token", { token: next?.session ?? null })
      .catch((error: unknown) => logError("auth", error, "Could not update the keychain"))
      .then(() => {
        if (this.loaded === next) this.writeRecord(next && withoutToken(next));
      });
  }

  private readRecord(): StoredRecord | null {
    try {
      const text = this.deps.storage()?.getItem(SESSION_KEY);
      if (!text) return null;
      const value: unknown = JSON.parse(text);
      if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
      return typeof (value as { expiresAt?: unknown }).expiresAt === "number" ? (value as StoredRecord) : null;
    } catch {
      return null;
    }
  }

  private writeRecord(record: object | null): void {
    try {
      const storage = this.deps.storage();
      if (record === null) storage?.removeItem(SESSION_KEY);
      else storage?.setItem(SESSION_KEY, JSON.stringify(record));
    } catch {
      // a failing write leaves the stored record as it was
    }
  }
}

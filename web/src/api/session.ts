// The user's sign-in across restarts and windows. The record lives in local storage without its token;
// inside the shell the token lives only in the keychain, reached through the back end.
import { logError } from "../shared/frontendLog";
import { anything, num, optional, orNull, shape, text, type Checked } from "../shared/checks";
import { isServiceUser, type ServiceSession } from "./records";

export const SESSION_KEY = "tolvo.session";

export interface SessionStoreDeps {
  storage: () => Storage | null;
  inShell: () => boolean;
  invoke: <T>(command: string, args?: Record<string, unknown>) => Promise<T>;
  now: () => number;
}

// The stored record is read back like a service reply; its token is there only while the keychain lacks it.
const isStoredRecord = shape({ expiresAt: num, user: isServiceUser, guildId: optional(orNull(text)), session: optional(anything) });
type StoredRecord = Checked<typeof isStoredRecord> & { [extra: string]: unknown };

// A record stored without a selected server reads as none selected.
const withToken = (record: StoredRecord, session: string): ServiceSession => ({ ...record, session, guildId: record.guildId ?? null });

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
      this.loaded = record && typeof record.session === "string" ? withToken(record, record.session) : null;
      return;
    }
    if (record && typeof record.session === "string" && record.session !== "") {
      const session = withToken(record, record.session);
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
      const token: unknown = await this.deps.invoke("session_token");
      session = typeof token === "string" && token !== "" ? withToken(record, token) : null;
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
      return isStoredRecord(value) ? value : null;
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

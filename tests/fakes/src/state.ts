// The world the fake answers from. Tests replace or patch it through the control API; endpoints read it and
// the creating endpoints (punishments, shifts, commands, sign-in) write to it.

export type Tier = "staff" | "admin" | "management";

export interface FakeUser {
  id: string;
  username: string;
  displayName: string | null;
  avatar: string | null;
  /** The Roblox account linked to this service account, as "/v1/me/account" reports it. */
  roblox: { id: string } | null;
}

export interface FakeSession {
  token: string;
  userId: string;
  /** Unix seconds. */
  expiresAt: number;
}

/** A player as the service names one in its logs: the id or the name may be left out, and a missing or null
 * reference stands for the game server itself. */
export interface PlayerRef {
  id?: number | null;
  username?: string | null;
}
type Named = PlayerRef | null | undefined;

export interface ErlcPlayer {
  id: number;
  username: string;
  team: string | null;
  callsign: string | null;
  permission: string;
  staff: boolean;
  location?: { x: number; z: number; postal?: string; street?: string };
}

export interface ErlcSnapshot {
  status: { name: string; joinKey: string };
  players: ErlcPlayer[];
  queue: unknown[];
  headshots?: Record<string, string>;
  joinLogs?: { at: number; player?: Named; joined: boolean }[];
  killLogs?: { at: number; killer?: Named; killed?: Named }[];
  commandLogs?: { at: number; player?: Named; command: string }[] | null;
  modCalls?: { at: number; caller?: Named; moderator?: Named }[];
  emergencyCalls?: { at: number; caller?: Named; number: string; description: string }[];
}

export interface ErrorReply {
  status: number;
  code: string;
  detail?: string;
  error?: string;
}

export interface Punishment {
  id: string;
  username: string;
  robloxId: string | null;
  type: string;
  reason: string;
  proof?: string;
  moderatorId: string | null;
  moderator: string | null;
  issuedAt: number;
  expiresAt: number | null;
  active: boolean;
  temporary: boolean;
  liftedEarly: boolean;
  previous?: number;
}

export interface Shift {
  id: string;
  userId: string;
  nickname: string | null;
  type: string;
  active: boolean;
  onBreak: boolean;
  startedAt: number;
  breakSeconds: number;
  addedSeconds: number;
  removedSeconds: number;
  /** Unix seconds; null while the shift runs. */
  endedAt: number | null;
  /** Unix seconds; set while on break. */
  breakStartedAt: number | null;
}

export interface Member {
  id: string;
  displayName: string;
  avatar: string | null;
}

export interface Playtime {
  totalSeconds: number;
  inServer: boolean;
  liveSeconds: number;
}

export type DiscordStatus = "in_server" | "not_in_server" | "not_linked";

export interface FakeServer {
  id: string;
  name: string;
  icon: string | null;
  network?: { role: string; name: string; mainGuildId: string };
  /** User id → that user's tier on this server; only these users may use the server. */
  staff: Record<string, Tier>;
  erlc: ErlcSnapshot;
  /** When set, every ER:LC game-server endpoint of this server fails with it (key or rate-limit problems). */
  erlcError: ErrorReply | null;
  /** In-game commands received, oldest first. */
  commands: { command: string; userId: string; at: number }[];
  punishments: Punishment[];
  punishmentTypes: { name: string; generic?: boolean }[];
  shifts: Shift[];
  shiftTypes: { name: string }[];
  map: unknown;
  members: Member[];
  /** Roblox id (decimal text) → playtime. */
  playtime: Record<string, Playtime>;
  /** Roblox id (decimal text) → Discord membership. */
  discord: Record<string, DiscordStatus>;
  activeSession: { id: string; state: string } | null;
}

export interface RobloxAccount {
  id: number;
  name: string;
  displayName: string;
  hasVerifiedBadge: boolean;
  /** ISO 8601, exactly as the users API sends it; null leaves it out. */
  created: string | null;
  isBanned: boolean;
  /** The avatar head-shot; absent means a completed image on the thumbnail CDN. */
  headshot?: { state: string; imageUrl: string | null };
}

export interface SignInSettings {
  /** The user a browser sign-in signs in as. */
  userId: string | null;
  /** When set, the browser sign-in comes back with this error instead of a ticket (for example "CANCELLED"). */
  error: string | null;
}

export interface StreamSettings {
  /** Milliseconds between heartbeat events; 0 sends none. */
  heartbeatMs: number;
  /** Sends one heartbeat as soon as a stream opens. */
  heartbeatOnConnect: boolean;
}

export interface FakeState {
  meta: unknown;
  users: FakeUser[];
  sessions: FakeSession[];
  servers: FakeServer[];
  roblox: { users: RobloxAccount[] };
  signIn: SignInSettings;
  stream: StreamSettings;
  /** Fixed Unix seconds for every time the fake computes; null follows the wall clock. */
  now: number | null;
}

export function emptySnapshot(name = "Fake game server"): ErlcSnapshot {
  return {
    status: { name, joinKey: "fakejoin" },
    players: [],
    queue: [],
    joinLogs: [],
    killLogs: [],
    commandLogs: [],
    modCalls: [],
    emergencyCalls: [],
  };
}

/** What a test gives for a server: its id and whatever it cares about. */
export type ServerInput = Partial<Omit<FakeServer, "erlc" | "shifts">> & {
  id: string;
  erlc?: Partial<ErlcSnapshot>;
  shifts?: ShiftInput[];
};

/** A shift as a test gives it; the counters default to 0 and the shift to running. */
export type ShiftInput = Partial<Shift> & Pick<Shift, "id" | "userId" | "type" | "startedAt">;

function makeShift(input: ShiftInput): Shift {
  return {
    nickname: null,
    active: true,
    onBreak: false,
    breakSeconds: 0,
    addedSeconds: 0,
    removedSeconds: 0,
    endedAt: null,
    breakStartedAt: null,
    ...input,
  };
}

/** What a test gives for the whole state; every member left out takes its default. */
export type StateInput = Partial<Omit<FakeState, "servers" | "users" | "signIn" | "stream">> & {
  servers?: ServerInput[];
  users?: (Partial<FakeUser> & { id: string; username: string })[];
  signIn?: Partial<SignInSettings>;
  stream?: Partial<StreamSettings>;
};

/** A server with nothing on it; tests fill in what they need. */
export function makeServer(partial: ServerInput): FakeServer {
  const name = partial.name ?? `Server ${partial.id}`;
  return {
    name,
    icon: null,
    staff: {},
    erlcError: null,
    commands: [],
    punishments: [],
    punishmentTypes: [{ name: "Warning" }, { name: "Kick" }, { name: "Ban" }],
    shiftTypes: [{ name: "Patrol" }],
    map: null,
    members: [],
    playtime: {},
    discord: {},
    activeSession: null,
    ...partial,
    erlc: { ...emptySnapshot(name), ...(partial.erlc ?? {}) },
    shifts: (partial.shifts ?? []).map(makeShift),
  };
}

export function defaultState(): FakeState {
  return {
    meta: { service: "fake", version: "1" },
    users: [],
    sessions: [],
    servers: [],
    roblox: { users: [] },
    signIn: { userId: null, error: null },
    stream: { heartbeatMs: 15_000, heartbeatOnConnect: true },
    now: null,
  };
}

/** Fills the members a patch or a replacement left out, so endpoints can rely on every field. */
export function normaliseState(input: StateInput): FakeState {
  const base = defaultState();
  const state: FakeState = { ...base, ...input } as FakeState;
  state.signIn = { ...base.signIn, ...(input.signIn ?? {}) };
  state.stream = { ...base.stream, ...(input.stream ?? {}) };
  state.roblox = { users: [...(input.roblox?.users ?? [])] };
  state.meta = "meta" in input ? input.meta : base.meta;
  state.users = (input.users ?? []).map((user) => ({ displayName: null, avatar: null, roblox: null, ...user }));
  state.servers = (input.servers ?? []).map((server) => makeServer(server));
  state.sessions = [...(input.sessions ?? [])];
  return state;
}

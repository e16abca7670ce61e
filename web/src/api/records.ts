// The service's records as the pages use them, with the checks that admit them where they enter.

export interface ServiceUser {
  id: string;
  username: string;
  displayName: string | null;
  avatar: string | null;
}

export interface ServiceSession {
  session: string;
  expiresAt: number;
  user: ServiceUser;
  guildId: string | null;
  [extra: string]: unknown;
}

export type ServerTier = "staff" | "admin" | "management";

export interface ServerInfo {
  id: string;
  name: string;
  icon: string | null;
  tier: ServerTier;
  network?: { role: string; name: string; mainGuildId: string };
}

export interface PlayerRef {
  id: number | null;
  username: string;
}

export interface PlayerLocation {
  x: number;
  z: number;
  postal?: string | null;
  street?: string | null;
}

export interface ErlcPlayer {
  id: number;
  username: string;
  team: string | null;
  callsign: string | null;
  permission: string;
  staff: boolean;
  location?: PlayerLocation;
}

export interface ErlcSnapshot {
  status: { name: string; joinKey: string };
  players: ErlcPlayer[];
  queue: unknown[];
  headshots: Record<string, string>;
  joinLogs?: { at: number; player: PlayerRef; joined: boolean }[];
  killLogs?: { at: number; killer: PlayerRef; killed: PlayerRef }[];
  commandLogs?: { at: number; player: PlayerRef; command: string }[] | null;
  modCalls?: { at: number; caller: PlayerRef; moderator: PlayerRef | null }[];
  emergencyCalls?: { at: number; caller: PlayerRef; number: string | number; description: string }[];
}

export interface Punishment {
  id: string;
  username: string;
  robloxId: string | number | null;
  type: string;
  reason: string;
  proof?: string | null;
  moderatorId: string | null;
  moderator: string | null;
  issuedAt: number;
  expiresAt: number | null;
  active: boolean;
  temporary: boolean;
  liftedEarly: boolean;
  previous?: number;
}

export interface PunishmentType {
  name: string;
  generic?: boolean;
}

export const FALLBACK_PUNISHMENT_TYPES: readonly PunishmentType[] = Object.freeze([{ name: "Warning", generic: true }]);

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
  durationSeconds: number;
}

export interface ShiftType {
  name: string;
}

export interface MapZone {
  id: string;
  name: string;
  kind: string;
  team?: string;
  color: string;
  points: [number, number][];
}

export interface MapData {
  images: Record<string, { postals: string; blank: string }>;
  season: string;
  postals: boolean;
  zones: MapZone[];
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

export interface DiscordCheck {
  players: { status: "in_server" | "not_in_server" | "not_linked" }[];
}

export interface ActiveSession {
  id: string;
  state: string;
}

export interface PagedList<T> {
  items: T[];
  page: { hasMore: boolean; cursor: string | null } | null;
}

// A Roblox user id goes into a path or a request only when it is all digits.
export const isRobloxId = (value: unknown): value is string | number =>
  (typeof value === "string" && /^\d{1,20}$/.test(value)) || (typeof value === "number" && Number.isSafeInteger(value) && value >= 0);

// Checks: each tells whether a value has the shape the pages rely on.
export type Check<T> = (value: unknown) => value is T;

type Fields = Record<string, (value: unknown) => boolean>;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown) => typeof value === "string";
const num = (value: unknown) => typeof value === "number" && Number.isFinite(value);
const bool = (value: unknown) => typeof value === "boolean";
const orNull = (check: (value: unknown) => boolean) => (value: unknown) => value === null || check(value);
const optional = (check: (value: unknown) => boolean) => (value: unknown) => value === undefined || check(value);
const list = (check: (value: unknown) => boolean) => (value: unknown) => Array.isArray(value) && value.every(check);

function shape<T>(fields: Fields): Check<T> {
  return (value: unknown): value is T => isRecord(value) && Object.entries(fields).every(([key, check]) => check(value[key]));
}

export const isServiceUser = shape<ServiceUser>({ id: text, username: text, displayName: optional(orNull(text)), avatar: optional(orNull(text)) });
export const isServiceSession = shape<Omit<ServiceSession, "guildId">>({ session: text, expiresAt: num, user: isServiceUser });
export const isServerInfo = shape<ServerInfo>({ id: text, name: text, icon: optional(orNull(text)), tier: text, network: optional(isRecord) });
export const isErlcPlayer = shape<ErlcPlayer>({
  id: num,
  username: text,
  team: optional(orNull(text)),
  callsign: optional(orNull(text)),
  permission: optional(text),
  staff: optional(bool),
  location: optional(isRecord),
});
// The service leaves parts of a player reference out: a missing id or name, or no reference at all, which
// stands for the game server. Such a reference is completed to the shape the pages read; one that is not a
// reference at all cannot be shown.
const partialRef = (value: unknown) =>
  value === undefined || value === null || (isRecord(value) && optional(orNull(num))(value.id) && optional(orNull(text))(value.username));
const completeRef = (value: unknown): PlayerRef => ({
  id: isRecord(value) && num(value.id) ? (value.id as number) : null,
  username: isRecord(value) && text(value.username) ? (value.username as string) : "",
});
const completeRefOrNull = (value: unknown): PlayerRef | null => (value === undefined || value === null ? null : completeRef(value));
type RefCompletion = Record<string, (value: unknown) => PlayerRef | null>;
const completeRefs = (entry: Record<string, unknown>, refs: RefCompletion = {}) =>
  Object.assign({ ...entry }, ...Object.entries(refs).map(([field, complete]) => ({ [field]: complete(entry[field]) })));

// The snapshot's lists and the check of each of their entries.
const snapshotEntries = {
  players: isErlcPlayer,
  joinLogs: shape({ at: num, player: partialRef }),
  killLogs: shape({ at: num, killer: partialRef, killed: partialRef }),
  commandLogs: shape({ at: num, player: partialRef, command: text }),
  modCalls: shape({ at: num, caller: partialRef, moderator: partialRef }),
  emergencyCalls: shape({ at: num, caller: partialRef }),
} satisfies Fields;
// How each log completes the player references of its entries; an unanswered mod call has no moderator.
const snapshotRefs: Record<string, RefCompletion> = {
  joinLogs: { player: completeRef },
  killLogs: { killer: completeRef, killed: completeRef },
  commandLogs: { player: completeRef },
  modCalls: { caller: completeRef, moderator: completeRefOrNull },
  emergencyCalls: { caller: completeRef },
};
const logList = optional(orNull(Array.isArray));
export const isErlcSnapshot = shape<ErlcSnapshot>({
  status: isRecord,
  players: Array.isArray,
  queue: optional(Array.isArray),
  headshots: optional(isRecord),
  joinLogs: logList,
  killLogs: logList,
  commandLogs: logList,
  modCalls: logList,
  emergencyCalls: logList,
});
// As with any list reply, one malformed entry costs only itself, not the whole snapshot.
export function keepValidSnapshotEntries(snapshot: ErlcSnapshot): ErlcSnapshot {
  const kept: Record<string, unknown> = { ...snapshot };
  for (const [key, check] of Object.entries(snapshotEntries)) {
    const entries = kept[key];
    if (Array.isArray(entries)) kept[key] = entries.filter(check).map((entry) => completeRefs(entry as Record<string, unknown>, snapshotRefs[key]));
  }
  return kept as unknown as ErlcSnapshot;
}
export const isPunishment = shape<Punishment>({ id: text, username: text, type: text, reason: text, issuedAt: num });
export const isNamed = shape<{ name: string }>({ name: text });
export const isShift = shape<Shift>({ id: text, userId: text, type: text, active: bool, onBreak: bool, startedAt: num });
export const isMapData = shape<MapData>({
  images: isRecord,
  season: text,
  postals: bool,
  zones: list(shape({ id: text, name: text, kind: text, points: list(list(num)) })),
});
export const isMember = shape<Member>({ id: text, displayName: text, avatar: optional(orNull(text)) });
export const isPlaytime = shape<Playtime>({ totalSeconds: num, inServer: bool, liveSeconds: num });
export const isDiscordCheck = shape<DiscordCheck>({ players: list(isRecord) });
export const isActiveSessionOrNull = (value: unknown): value is ActiveSession | null =>
  value === null || value === undefined || shape<ActiveSession>({ id: text, state: text })(value);
export const isStringRecord = (value: unknown): value is Record<string, string> =>
  isRecord(value) && Object.values(value).every(text);
export const isUrlReply = shape<{ url: string }>({ url: text });
export const isList = <T>(check: Check<T>) => (value: unknown): value is T[] => Array.isArray(value) && value.every(check);

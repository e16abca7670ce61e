// The service's records as the pages use them: each record's check admits it where it enters, and its type
// is read off that check.
import {
  anything,
  bool,
  either,
  isRecord,
  list,
  num,
  oneOf,
  optional,
  orNull,
  pair,
  recordOf,
  shape,
  text,
  type Check,
  type Checked,
} from "../shared/checks";

export type { Check } from "../shared/checks";

// A Roblox user id goes into a path or a request only when it is all digits.
export const isRobloxId = (value: unknown): value is string | number =>
  (typeof value === "string" && /^\d{1,20}$/.test(value)) || (typeof value === "number" && Number.isSafeInteger(value) && value >= 0);

export const isServiceUser = shape({ id: text, username: text, displayName: optional(orNull(text)), avatar: optional(orNull(text)) });
export type ServiceUser = Checked<typeof isServiceUser>;

// The redeem reply; every further member of it is carried over unchanged.
export const isServiceSession = shape({ session: text, expiresAt: num, user: isServiceUser });
export type ServiceSessionReply = Checked<typeof isServiceSession> & { [extra: string]: unknown };
export type ServiceSession = ServiceSessionReply & { guildId: string | null };

// The service names only these tiers; a server listed with another one is left out of the list, like any
// other entry the pages cannot read, rather than guessed at: each tier decides what the user may do there.
const SERVER_TIERS = ["staff", "admin", "management"] as const;
export const isServerInfo = shape({
  id: text,
  name: text,
  icon: optional(orNull(text)),
  tier: oneOf(...SERVER_TIERS),
  network: optional(shape({ role: optional(orNull(text)), name: optional(orNull(text)), mainGuildId: optional(orNull(text)) })),
});
export type ServerInfo = Checked<typeof isServerInfo>;
export type ServerTier = ServerInfo["tier"];

const isPlayerLocation = shape({ x: num, z: num, postal: optional(orNull(text)), street: optional(orNull(text)) });
export type PlayerLocation = Checked<typeof isPlayerLocation>;

export const isErlcPlayer = shape({
  id: num,
  username: text,
  team: optional(orNull(text)),
  callsign: optional(orNull(text)),
  permission: optional(text),
  staff: optional(bool),
  location: optional(isPlayerLocation),
});
export type ErlcPlayer = Checked<typeof isErlcPlayer>;

// The service leaves parts of a player reference out: a missing id or name, or no reference at all, which
// stands for the game server. Such a reference is completed to the shape the pages read; one that is not a
// reference at all cannot be shown.
const partialRef = optional(orNull(shape({ id: optional(orNull(num)), username: optional(orNull(text)) })));
type PartialRef = Checked<typeof partialRef>;
export interface PlayerRef {
  id: number | null;
  username: string;
}
const completeRef = (ref: PartialRef): PlayerRef => ({ id: ref?.id ?? null, username: ref?.username ?? "" });

const isJoinLog = shape({ at: num, player: partialRef, joined: bool });
const isKillLog = shape({ at: num, killer: partialRef, killed: partialRef });
const isCommandLog = shape({ at: num, player: partialRef, command: text });
const isModCall = shape({ at: num, caller: partialRef, moderator: partialRef });
const isEmergencyCall = shape({ at: num, caller: partialRef, number: either(text, num), description: text });

// Each log may be missing or null; null command logs mean the service withholds commands from this user.
const logList = optional(orNull(list(anything)));
export const isErlcSnapshot = shape({
  status: shape({ name: text, joinKey: text }),
  players: list(anything),
  queue: optional(list(anything)),
  headshots: optional(isRecord),
  joinLogs: logList,
  killLogs: logList,
  commandLogs: logList,
  modCalls: logList,
  emergencyCalls: logList,
});
type ServedSnapshot = Checked<typeof isErlcSnapshot>;

// A log the reply left out stays left out, and null stays null.
function keepLog<E, T>(entries: unknown[] | null, check: Check<E>, complete: (entry: E) => T): T[] | null {
  return entries === null ? null : entries.filter(check).map(complete);
}
const keepText = (record: Record<string, unknown>): Record<string, string> =>
  Object.fromEntries(Object.entries(record).filter((entry): entry is [string, string] => text(entry[1])));

// As with any list reply, one malformed entry costs only itself, not the whole snapshot; an unanswered mod
// call has no moderator.
export function keepValidSnapshotEntries(snapshot: ServedSnapshot) {
  const { players, headshots, joinLogs, killLogs, commandLogs, modCalls, emergencyCalls, ...rest } = snapshot;
  return {
    ...rest,
    players: players.filter(isErlcPlayer),
    ...(headshots !== undefined && { headshots: keepText(headshots) }),
    ...(joinLogs !== undefined && { joinLogs: keepLog(joinLogs, isJoinLog, (log) => ({ ...log, player: completeRef(log.player) })) }),
    ...(killLogs !== undefined && {
      killLogs: keepLog(killLogs, isKillLog, (log) => ({ ...log, killer: completeRef(log.killer), killed: completeRef(log.killed) })),
    }),
    ...(commandLogs !== undefined && {
      commandLogs: keepLog(commandLogs, isCommandLog, (log) => ({ ...log, player: completeRef(log.player) })),
    }),
    ...(modCalls !== undefined && {
      modCalls: keepLog(modCalls, isModCall, (log) => ({
        ...log,
        caller: completeRef(log.caller),
        moderator: log.moderator === null || log.moderator === undefined ? null : completeRef(log.moderator),
      })),
    }),
    ...(emergencyCalls !== undefined && {
      emergencyCalls: keepLog(emergencyCalls, isEmergencyCall, (log) => ({ ...log, caller: completeRef(log.caller) })),
    }),
  };
}
export type ErlcSnapshot = ReturnType<typeof keepValidSnapshotEntries>;

export const isPunishment = shape({
  id: text,
  username: text,
  robloxId: orNull(either(text, num)),
  type: text,
  reason: text,
  proof: optional(orNull(text)),
  moderatorId: orNull(text),
  moderator: orNull(text),
  issuedAt: num,
  expiresAt: orNull(num),
  active: bool,
  temporary: bool,
  liftedEarly: bool,
  previous: optional(num),
});
export type Punishment = Checked<typeof isPunishment>;

export const isPunishmentType = shape({ name: text, generic: optional(bool) });
export type PunishmentType = Checked<typeof isPunishmentType>;

export const FALLBACK_PUNISHMENT_TYPES: readonly PunishmentType[] = Object.freeze([{ name: "Warning", generic: true }]);

export const isShift = shape({
  id: text,
  userId: text,
  nickname: orNull(text),
  type: text,
  active: bool,
  onBreak: bool,
  startedAt: num,
  breakSeconds: num,
  addedSeconds: num,
  removedSeconds: num,
  durationSeconds: num,
});
export type Shift = Checked<typeof isShift>;

export const isShiftType = shape({ name: text });
export type ShiftType = Checked<typeof isShiftType>;

const isMapZone = shape({ id: text, name: text, kind: text, team: optional(text), color: text, points: list(pair(num)) });
export type MapZone = Checked<typeof isMapZone>;

export const isMapData = shape({
  images: recordOf(shape({ postals: text, blank: text })),
  season: text,
  postals: bool,
  zones: list(isMapZone),
});
export type MapData = Checked<typeof isMapData>;

export const isMember = shape({ id: text, displayName: text, avatar: optional(orNull(text)) });
export type Member = Checked<typeof isMember>;

export const isPlaytime = shape({ totalSeconds: num, inServer: bool, liveSeconds: num });
export type Playtime = Checked<typeof isPlaytime>;

// The card reads the first player's status itself: one it cannot show reads as a failed check.
export const isDiscordCheck = shape({ players: list(shape({ status: anything })) });
export type DiscordCheck = Checked<typeof isDiscordCheck>;

const isActiveSession = shape({ id: text, state: text });
export type ActiveSession = Checked<typeof isActiveSession>;
// The service answers null, or nothing, when the server has no session.
export const isActiveSessionOrNull = optional(orNull(isActiveSession));

export const isStringRecord = recordOf(text);
export const isUrlReply = shape({ url: text });

export interface PagedList<T> {
  items: T[];
  page: { hasMore: boolean; cursor: string | null } | null;
}

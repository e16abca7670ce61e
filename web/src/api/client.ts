// The catalogue of the service's web API as the pages use it: one function per endpoint.
import { ErlcCircuitBreaker } from "./breaker";
import type { LiveEvent } from "./eventFrames";
import {
  isActiveSessionOrNull,
  isDiscordCheck,
  isErlcPlayer,
  isErlcSnapshot,
  isMapData,
  isMember,
  isPunishmentType,
  isShiftType,
  isPlaytime,
  isPunishment,
  isRobloxId,
  isServerInfo,
  isServiceSession,
  isShift,
  isStringRecord,
  isUrlReply,
  keepValidSnapshotEntries,
  type ActiveSession,
  type Check,
  type DiscordCheck,
  type ErlcPlayer,
  type ErlcSnapshot,
  type MapData,
  type Member,
  type PagedList,
  type Playtime,
  type Punishment,
  type PunishmentType,
  type ServerInfo,
  type ServiceSessionReply,
  type Shift,
  type ShiftType,
} from "./records";
import { anything, list } from "../shared/checks";
import type { ApiError } from "./apiError";
import type { ApiTransport, QueryValue, RequestDescription, StreamHandle } from "./transport";

// A list reply is taken entry by entry: a malformed entry costs only itself.
const isAnyList = list(anything);

export const serverPath = (server: string) => `/v1/servers/${server}`;

export interface PunishmentQuery {
  username?: string;
  limit?: number;
  cursor?: string;
  [name: string]: QueryValue;
}

export interface PunishmentInput {
  username: string;
  type: string;
  reason: string;
  robloxId?: string | number | null;
  proof?: string | null;
}

export class ApiClient {
  readonly breaker: ErlcCircuitBreaker;

  constructor(
    private readonly transport: ApiTransport,
    breaker?: ErlcCircuitBreaker,
  ) {
    this.breaker = breaker ?? new ErlcCircuitBreaker();
  }

  // A record that fails its check is refused; a list keeps only the elements that pass theirs.
  private async one<T>(description: RequestDescription, check: Check<T>): Promise<T> {
    return (await this.transport.request(description, check)).data;
  }

  private async many<T>(description: RequestDescription, check: Check<T>): Promise<T[]> {
    return (await this.transport.request(description, isAnyList)).data.filter(check);
  }

  private async paged<T>(description: RequestDescription, check: Check<T>): Promise<PagedList<T>> {
    const envelope = await this.transport.request(description, isAnyList);
    return { items: envelope.data.filter(check), page: envelope.page ?? null };
  }

  private async ignored(description: RequestDescription): Promise<void> {
    await this.transport.request(description, anything);
  }

  meta = async (): Promise<unknown> => (await this.transport.request({ method: "GET", path: "/v1/meta" }, anything)).data;

  auth = {
    desktopAuthorize: (challenge: string) =>
      this.one({ method: "GET", path: "/v1/oauth/desktop/authorize", query: { challenge } }, isUrlReply),
    redeem: (ticket: string, verifier: string): Promise<ServiceSessionReply> =>
      this.one({ method: "POST", path: "/v1/oauth/desktop/redeem", body: { ticket, verifier } }, isServiceSession),
    servers: (): Promise<ServerInfo[]> => this.many({ method: "GET", path: "/v1/oauth/servers" }, isServerInfo),
    refreshServers: () => this.ignored({ method: "POST", path: "/v1/me/servers/refresh" }),
    logout: () => this.ignored({ method: "POST", path: "/v1/oauth/logout" }),
  };

  erlc = {
    snapshot: (server: string): Promise<ErlcSnapshot> =>
      this.breaker.guard(server, async () =>
        keepValidSnapshotEntries(await this.one({ method: "GET", path: `${serverPath(server)}/erlc/snapshot` }, isErlcSnapshot)),
      ),
    players: (server: string): Promise<ErlcPlayer[]> =>
      this.breaker.guard(server, () => this.many({ method: "GET", path: `${serverPath(server)}/erlc/players` }, isErlcPlayer)),
    command: (server: string, command: string): Promise<void> =>
      this.breaker.guard(server, () =>
        this.ignored({ method: "POST", path: `${serverPath(server)}/erlc/command`, body: { command }, idempotencyKey: crypto.randomUUID() }),
      ),
    resume: (server: string): void => this.breaker.reset(server),
    stream: (server: string, onEvent: (event: LiveEvent) => void, onError: (error: ApiError) => void): StreamHandle =>
      this.transport.stream(`${serverPath(server)}/events/stream`, onEvent, onError),
  };

  punishments = {
    list: (server: string, query: PunishmentQuery): Promise<PagedList<Punishment>> =>
      this.paged({ method: "GET", path: `${serverPath(server)}/punishments`, query }, isPunishment),
    types: (server: string): Promise<PunishmentType[]> =>
      this.many({ method: "GET", path: `${serverPath(server)}/punishments/types` }, isPunishmentType),
    create: (server: string, input: PunishmentInput): Promise<void> => {
      const body: Record<string, string> = { username: input.username, type: input.type, reason: input.reason };
      if (isRobloxId(input.robloxId)) body.robloxId = String(input.robloxId);
      if (input.proof) body.proof = input.proof;
      return this.ignored({ method: "POST", path: `${serverPath(server)}/punishments`, body, idempotencyKey: crypto.randomUUID() });
    },
    remove: (server: string, punishmentId: string): Promise<void> =>
      this.ignored({ method: "DELETE", path: `${serverPath(server)}/punishments/${encodeURIComponent(punishmentId)}` }),
  };

  map = {
    get: (server: string): Promise<MapData> => this.one({ method: "GET", path: `${serverPath(server)}/map` }, isMapData),
  };

  discord = {
    check: (server: string, robloxId: string): Promise<DiscordCheck> =>
      this.one({ method: "GET", path: `${serverPath(server)}/discord-check`, query: { ids: robloxId, fresh: "true" } }, isDiscordCheck),
  };

  roblox = {
    headshots: (server: string, ids: readonly string[]): Promise<Record<string, string>> =>
      this.one({ method: "GET", path: `${serverPath(server)}/roblox/headshots`, query: { ids: ids.join(",") } }, isStringRecord),
  };

  playtime = {
    player: (server: string, robloxId: string): Promise<Playtime> =>
      this.one({ method: "GET", path: `${serverPath(server)}/playtime/players/${encodeURIComponent(robloxId)}` }, isPlaytime),
  };

  shifts = {
    types: (server: string, userId?: string): Promise<ShiftType[]> =>
      this.many({ method: "GET", path: `${serverPath(server)}/shifts/types`, query: { userId: userId || undefined } }, isShiftType),
    active: (server: string): Promise<Shift[]> => this.many({ method: "GET", path: `${serverPath(server)}/shifts/active` }, isShift),
    forUser: (server: string, userId: string, limit = 20): Promise<PagedList<Shift>> =>
      this.paged({ method: "GET", path: `${serverPath(server)}/shifts/users/${encodeURIComponent(userId)}`, query: { limit } }, isShift),
    start: (server: string, userId: string, type?: string): Promise<void> =>
      this.ignored({
        method: "POST",
        path: `${serverPath(server)}/shifts`,
        body: type ? { userId, type } : { userId },
        idempotencyKey: crypto.randomUUID(),
      }),
    end: (server: string, userId: string): Promise<void> =>
      this.ignored({ method: "POST", path: `${serverPath(server)}/shifts/users/${encodeURIComponent(userId)}/end` }),
    startBreak: (server: string, userId: string): Promise<void> =>
      this.ignored({ method: "POST", path: `${serverPath(server)}/shifts/users/${encodeURIComponent(userId)}/break` }),
    endBreak: (server: string, userId: string): Promise<void> =>
      this.ignored({ method: "DELETE", path: `${serverPath(server)}/shifts/users/${encodeURIComponent(userId)}/break` }),
  };

  members = {
    get: (server: string, userId: string): Promise<Member> =>
      this.one({ method: "GET", path: `${serverPath(server)}/members/${encodeURIComponent(userId)}` }, isMember),
  };

  sessions = {
    active: async (server: string): Promise<ActiveSession | null> =>
      (await this.one({ method: "GET", path: `${serverPath(server)}/sessions/active` }, isActiveSessionOrNull)) ?? null,
  };
}

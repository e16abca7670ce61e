// Shifts of a server: types, who is on duty, a user's history, and starting, ending and breaks.
import { ServiceError } from "../http/reply.ts";
import { objectBody, ok, type Route } from "../http/route.ts";
import type { FakeServer, Shift } from "../state.ts";
import type { World } from "../world.ts";
import { invalidFields, requireDigits, requireServer, textField, type Issue } from "./guards.ts";
import { pageOf } from "./paging.ts";

const HISTORY_LIMIT = 20;

/** The shift as the service reports it, with its duration counted up to now (frozen while on break). */
export function shiftView(shift: Shift, now: number): Shift & { durationSeconds: number } {
  const end = shift.endedAt ?? (shift.onBreak && shift.breakStartedAt !== null ? shift.breakStartedAt : now);
  const durationSeconds = Math.max(0, end - shift.startedAt - shift.breakSeconds + shift.addedSeconds - shift.removedSeconds);
  return { ...shift, durationSeconds };
}

function activeShiftOf(server: FakeServer, userId: string): Shift | undefined {
  return server.shifts.find((shift) => shift.userId === userId && shift.active);
}

function requireActiveShift(server: FakeServer, userId: string): Shift {
  const shift = activeShiftOf(server, userId);
  if (!shift) throw new ServiceError(404, "NO_ACTIVE_SHIFT", "You're not on shift.");
  return shift;
}

function endBreak(shift: Shift, now: number): void {
  if (shift.breakStartedAt !== null) shift.breakSeconds += Math.max(0, now - shift.breakStartedAt);
  shift.onBreak = false;
  shift.breakStartedAt = null;
}

function nicknameOf(world: World, server: FakeServer, userId: string): string | null {
  const member = server.members.find((candidate) => candidate.id === userId);
  const user = world.state.users.find((candidate) => candidate.id === userId);
  return member?.displayName ?? user?.displayName ?? user?.username ?? null;
}

export function shiftRoutes(world: World): Route[] {
  const view = (shift: Shift) => shiftView(shift, world.nowSeconds());
  return [
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/shifts/types",
      handle: (ctx) => ok(requireServer(world, ctx).server.shiftTypes),
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/shifts/active",
      handle: (ctx) => ok(requireServer(world, ctx).server.shifts.filter((shift) => shift.active).map(view)),
    },
    {
      method: "GET",
      pattern: "/v1/servers/:serverId/shifts/users/:userId",
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        const userId = requireDigits(ctx.params.userId, "userId");
        const history = server.shifts.filter((shift) => shift.userId === userId).reverse();
        const { items, page } = pageOf(history, ctx.query, HISTORY_LIMIT);
        return { kind: "envelope", data: items.map(view), page };
      },
    },
    {
      method: "POST",
      pattern: "/v1/servers/:serverId/shifts",
      idempotent: true,
      handle: (ctx) => {
        const { server } = requireServer(world, ctx);
        const body = objectBody(ctx);
        const issues: Issue[] = [];
        const userId = textField(body, "userId", issues, true);
        const type = textField(body, "type", issues, false) ?? server.shiftTypes[0]?.name;
        if (type === undefined || !server.shiftTypes.some((known) => known.name === type)) {
          issues.push({ path: ["type"], message: "Unknown shift type" });
        }
        if (issues.length > 0) throw invalidFields(issues);
        if (activeShiftOf(server, userId!)) throw new ServiceError(409, "SHIFT_ALREADY_ACTIVE", "You're already on shift.");
        const shift: Shift = {
          id: world.nextId("shift-"),
          userId: userId!,
          nickname: nicknameOf(world, server, userId!),
          type: type!,
          active: true,
          onBreak: false,
          startedAt: world.nowSeconds(),
          breakSeconds: 0,
          addedSeconds: 0,
          removedSeconds: 0,
          endedAt: null,
          breakStartedAt: null,
        };
        server.shifts.push(shift);
        return ok(view(shift), 201);
      },
    },
    {
      method: "POST",
      pattern: "/v1/servers/:serverId/shifts/users/:userId/end",
      handle: (ctx) => {
        const shift = requireActiveShift(requireServer(world, ctx).server, ctx.params.userId!);
        const now = world.nowSeconds();
        if (shift.onBreak) endBreak(shift, now);
        shift.active = false;
        shift.endedAt = now;
        return ok(view(shift));
      },
    },
    {
      method: "POST",
      pattern: "/v1/servers/:serverId/shifts/users/:userId/break",
      handle: (ctx) => {
        const shift = requireActiveShift(requireServer(world, ctx).server, ctx.params.userId!);
        if (shift.onBreak) throw new ServiceError(409, "ALREADY_ON_BREAK", "You're already on a break.");
        shift.onBreak = true;
        shift.breakStartedAt = world.nowSeconds();
        return ok(view(shift));
      },
    },
    {
      method: "DELETE",
      pattern: "/v1/servers/:serverId/shifts/users/:userId/break",
      handle: (ctx) => {
        const shift = requireActiveShift(requireServer(world, ctx).server, ctx.params.userId!);
        if (!shift.onBreak) throw new ServiceError(409, "NOT_ON_BREAK", "You're not on a break.");
        endBreak(shift, world.nowSeconds());
        return ok(view(shift));
      },
    },
  ];
}

// The Roblox accounts of the state as both the Roblox APIs and the service's headshot lookups see them.
import type { RobloxAccount } from "../state.ts";
import type { World } from "../world.ts";

export interface Headshot {
  state: string;
  imageUrl: string | null;
}

export function findAccount(world: World, id: number): RobloxAccount | undefined {
  return world.state.roblox.users.find((account) => account.id === id);
}

export function defaultHeadshotUrl(world: World, id: number): string {
  return `https://${world.hosts.robloxCdn}/fake-headshot/${id}/150/150/AvatarHeadshot/Png`;
}

/** The account's head-shot, or null for an id Roblox does not know. */
export function headshotOf(world: World, id: number): Headshot | null {
  const account = findAccount(world, id);
  if (!account) return null;
  return account.headshot ?? { state: "Completed", imageUrl: defaultHeadshotUrl(world, id) };
}

/** Roblox id (decimal text) → image URL, for the ids that have a completed image. */
export function headshotRecord(world: World, ids: number[]): Record<string, string> {
  const record: Record<string, string> = {};
  for (const id of ids) {
    const headshot = headshotOf(world, id);
    if (headshot?.state === "Completed" && headshot.imageUrl) record[String(id)] = headshot.imageUrl;
  }
  return record;
}

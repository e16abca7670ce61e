import { beforeEach, describe, expect, it } from "vitest";
import { BASE_STATE, useFake } from "./harness.ts";

const h = useFake();
const userHosts = ["robloxUsers", "robloxMirrorUsers"] as const;
const thumbnailHosts = ["robloxThumbnails", "robloxMirrorThumbnails"] as const;
const headshot = (ids: string, extra = "&size=150x150&format=Png&isCircular=false") => `/v1/users/avatar-headshot?userIds=${ids}${extra}`;

beforeEach(() => {
  h.fake.service.setState(structuredClone(BASE_STATE));
});

describe.each(userHosts)("users API on %s", (host) => {
  const lookup = (usernames: unknown, excludeBannedUsers = false) =>
    h.call(host, "/v1/usernames/users", { method: "POST", json: { usernames, excludeBannedUsers } });

  it("resolves names in any letter case, keeping the name as it was asked", async () => {
    const reply = await lookup(["anaplays", "nobody"]);
    expect(reply.json).toEqual({
      data: [{ requestedUsername: "anaplays", hasVerifiedBadge: true, id: 501, name: "AnaPlays", displayName: "Ana" }],
    });
  });

  it("leaves banned accounts out only when asked to", async () => {
    expect(((await lookup(["civ"])).json as { data: unknown[] }).data).toHaveLength(1);
    expect(await lookup(["civ"], true).then((reply) => reply.json)).toEqual({ data: [] });
  });

  it("refuses a body without a list of names in Roblox's error shape", async () => {
    const reply = await lookup("AnaPlays");
    expect([reply.status, reply.json]).toEqual([400, { errors: [{ code: 1, message: "Invalid usernames." }] }]);
  });

  it("gives the profile by id, without created when the account has none, and 404 for an unknown id", async () => {
    expect((await h.call(host, "/v1/users/501")).json).toMatchObject({ id: 501, created: "2019-05-01T10:00:00.000Z", isBanned: false });
    const banned = (await h.call(host, "/v1/users/502")).json as Record<string, unknown>;
    expect(banned).toMatchObject({ isBanned: true });
    expect("created" in banned).toBe(false);
    const missing = await h.call(host, "/v1/users/9");
    expect([missing.status, missing.json]).toEqual([404, { errors: [{ code: 3, message: "The user id is invalid." }] }]);
  });
});

describe.each(thumbnailHosts)("thumbnails API on %s", (host) => {
  it("gives each asked id in order: completed, pending, unknown", async () => {
    const reply = await h.call(host, headshot("501,502,9"));
    expect(reply.json).toEqual({
      data: [
        { targetId: 501, state: "Completed", imageUrl: `https://${h.fake.hosts.robloxCdn}/fake-headshot/501/150/150/AvatarHeadshot/Png`, version: "TN3" },
        { targetId: 502, state: "Pending", imageUrl: null, version: "TN3" },
        { targetId: 9, state: "Error", imageUrl: null, version: "TN3" },
      ],
    });
  });

  it.each([
    ["a size Roblox does not offer", headshot("501", "&size=151x151&format=Png")],
    ["an unknown format", headshot("501", "&size=150x150&format=Gif")],
    ["no ids", headshot("")],
  ])("refuses %s with 400", async (_, path) => {
    const reply = await h.call(host, path);
    expect(reply.status).toBe(400);
    expect(reply.json).toMatchObject({ errors: [{ code: expect.any(Number), message: expect.any(String) }] });
  });
});

describe("image hosts and the web site", () => {
  const PNG_SIGNATURE = "\u0089PNG";

  it.each([
    ["discordCdn", "/icons/100/iconhash.png?size=128"],
    ["discordCdn", "/avatars/1/a_hash.gif?size=64"],
    ["robloxCdn", "/fake-headshot/501/150/150/AvatarHeadshot/Png"],
    ["web", "/_next/image?url=https%3A%2F%2Fx%2Fp.png&w=2048&q=80"],
  ])("%s serves a PNG at %s", async (role, path) => {
    const reply = await h.call(role, path);
    expect(reply.status).toBe(200);
    expect(reply.headers["content-type"]).toBe("image/png");
    expect(reply.text.startsWith(PNG_SIGNATURE) || reply.text.startsWith("\ufffdPNG")).toBe(true);
  });

  it("serves the download page and refuses hosts it does not know", async () => {
    expect((await h.call("web", "/download")).status).toBe(200);
    const unknown = await h.call("localhost", "/v1/meta", { headers: { host: "example.invalid" } });
    expect(unknown.status).toBe(421);
  });

  it("takes a loopback host name for the service API", async () => {
    const reply = await h.call("localhost", "/v1/meta", { headers: { host: "127.0.0.1:8443" } });
    expect(reply.json).toMatchObject({ data: { service: "fake" } });
    expect(h.fake.service.requests({ host: "api" })).toHaveLength(1);
  });
});

import { request as httpRequest } from "node:http";
import { request as httpsRequest } from "node:https";
import { connect as tlsConnect } from "node:tls";
import type { Socket } from "node:net";
import { inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { crc32 } from "../src/images/png.ts";
import { MAP_SIZE, PORTRAIT_SIZE } from "../src/images/pictures.ts";
import { useFake } from "./harness.ts";

const h = useFake();

interface Decoded {
  width: number;
  height: number;
  colours: number;
}

// Reads the PNG the way a decoder must: signature, every chunk's CRC, the header, and pixel rows that inflate
// to exactly the size the header gives (unfiltered RGBA, as the fake writes it).
function decodePng(bytes: Buffer): Decoded {
  expect(bytes.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  let at = 8;
  let width = 0;
  let height = 0;
  const data: Buffer[] = [];
  const types: string[] = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const typed = bytes.subarray(at + 4, at + 8 + length);
    expect(bytes.readUInt32BE(at + 8 + length)).toBe(crc32(typed));
    const type = typed.subarray(0, 4).toString("latin1");
    const body = typed.subarray(4);
    types.push(type);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      expect([body[8], body[9]]).toEqual([8, 6]);
    }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  expect(types[0]).toBe("IHDR");
  expect(types.at(-1)).toBe("IEND");
  const rows = inflateSync(Buffer.concat(data));
  expect(rows.length).toBe(height * (width * 4 + 1));
  const colours = new Set<number>();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) colours.add(rows.readUInt32BE(y * (width * 4 + 1) + 1 + x * 4));
  }
  return { width, height, colours: colours.size };
}

function getBytes(host: string, path: string, socket?: Socket): Promise<{ status: number; type: string; body: Buffer }> {
  return new Promise((resolve, reject) => {
    // Without an agent, a given connection is used as it is.
    const options = socket
      ? { createConnection: () => tlsConnect({ socket, servername: host, ca: h.fake.caPem }) }
      : { host: "127.0.0.1", port: h.fake.port, servername: host, ca: h.fake.caPem, agent: false as const };
    const req = httpsRequest({ ...options, path, headers: { host }, timeout: 10_000 }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (chunk: Buffer) => chunks.push(chunk));
      res.on("end", () => resolve({ status: res.statusCode ?? 0, type: String(res.headers["content-type"]), body: Buffer.concat(chunks) }));
      res.on("error", reject);
    });
    req.on("error", reject);
    req.end();
  });
}

/** Asks the fake's port for a tunnel the way a proxy client does: the status, and the socket when it is open. */
function connect(target: string): Promise<{ status: number; socket: Socket }> {
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: "127.0.0.1", port: h.fake.port, method: "CONNECT", path: target, agent: false });
    req.on("connect", (res, socket) => resolve({ status: res.statusCode ?? 0, socket }));
    req.on("response", (res) => resolve({ status: res.statusCode ?? 0, socket: res.socket }));
    req.on("error", reject);
    req.end();
  });
}

describe("pictures", () => {
  it.each([
    ["a Discord avatar", "discordCdn", "/avatars/1/a_hash.png?size=64", PORTRAIT_SIZE],
    ["a server icon", "discordCdn", "/icons/100/iconhash.webp", PORTRAIT_SIZE],
    ["a headshot", "robloxCdn", "/fake-headshot/501/150/150/AvatarHeadshot/Png", PORTRAIT_SIZE],
    ["the site's resized headshot", "web", `/_next/image?url=${encodeURIComponent("https://tr.rbxcdn.com/x")}&w=64&q=75`, PORTRAIT_SIZE],
    ["the site's resized map", "web", `/_next/image?url=${encodeURIComponent("https://tolvodunmo.app/maps/fall.png")}&w=1920&q=75`, MAP_SIZE],
    ["a map itself", "web", "/maps/fall-postals.png", MAP_SIZE],
  ])("%s is a real PNG with a picture on it", async (_, role, path, size) => {
    const reply = await getBytes(h.fake.hosts[role as keyof typeof h.fake.hosts], path);
    expect([reply.status, reply.type]).toEqual([200, "image/png"]);
    const decoded = decodePng(reply.body);
    expect([decoded.width, decoded.height]).toEqual([size, size]);
    expect(decoded.colours).toBeGreaterThanOrEqual(2);
  });

  it("gives two people portraits of different colours", async () => {
    const host = h.fake.hosts.robloxCdn;
    const [one, two] = await Promise.all([getBytes(host, "/fake-headshot/501/a"), getBytes(host, "/fake-headshot/777/a")]);
    expect(one.body.equals(two.body)).toBe(false);
  });
});

describe("the port as a proxy", () => {
  it("tunnels CONNECT to a served host into the HTTPS server, where the request is logged as usual", async () => {
    const host = h.fake.hosts.robloxCdn;
    const tunnel = await connect(`${host}:443`);
    expect(tunnel.status).toBe(200);
    const reply = await getBytes(host, "/fake-headshot/501/150/150/AvatarHeadshot/Png", tunnel.socket);
    expect(decodePng(reply.body).width).toBe(PORTRAIT_SIZE);
    expect(h.fake.service.requests({ host: "robloxCdn" }).map((entry) => entry.path)).toEqual([
      "/fake-headshot/501/150/150/AvatarHeadshot/Png",
    ]);
  });

  it.each([
    ["a host the fake does not serve", "example.com:443"],
    ["another port of a served host", "tr.rbxcdn.com:80"],
    ["a target that is no host and port", "tr.rbxcdn.com"],
  ])("refuses a tunnel to %s", async (_, target) => {
    const tunnel = await connect(target);
    tunnel.socket.destroy();
    expect(tunnel.status).toBe(403);
  });

  it("answers a plain request through the proxy with 405 and serves nothing", async () => {
    const status = await new Promise<number>((resolve, reject) => {
      const req = httpRequest({ host: "127.0.0.1", port: h.fake.port, path: "http://tr.rbxcdn.com/x", agent: false }, (res) => {
        res.resume();
        resolve(res.statusCode ?? 0);
      });
      req.on("error", reject);
      req.end();
    });
    expect(status).toBe(405);
    expect(h.fake.service.requests()).toEqual([]);
  });
});

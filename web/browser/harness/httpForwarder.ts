// The Node side of the harness's HTTP bridge: performs the HTTP plugin's commands for a page by sending
// them to the fake service over real HTTPS, trusting its test CA. Only the service's API origin may be
// reached, as the windows' permissions allow.
import type { ClientRequest, IncomingMessage } from "node:http";
import { request } from "node:https";

interface ClientConfig {
  method: string;
  url: string;
  headers: [string, string][];
  data: string | null;
  connectTimeout: number;
}

interface PendingRequest {
  config: ClientConfig;
  request: ClientRequest | null;
}

interface BodyReader {
  response: IncomingMessage;
  chunks: Buffer[];
  ended: boolean;
  error: Error | null;
  wake: (() => void) | null;
}

export interface ForwarderTarget {
  port: number;
  caPem: string;
  /** The only origin the bridge admits, "https://{host}". */
  apiOrigin: string;
}

export class HttpForwarder {
  private nextRid = 1;
  private readonly requests = new Map<number, PendingRequest>();
  private readonly bodies = new Map<number, BodyReader>();

  constructor(private readonly target: ForwarderTarget) {}

  handle(cmd: string, args: Record<string, unknown>): Promise<unknown> | unknown {
    switch (cmd) {
      case "plugin:http|fetch":
        return this.open(args.clientConfig as ClientConfig);
      case "plugin:http|fetch_send":
        return this.send(Number(args.rid));
      case "plugin:http|fetch_read_body":
        return this.read(Number(args.rid));
      case "plugin:http|fetch_cancel":
        this.requests.get(Number(args.rid))?.request?.destroy(new Error("cancelled"));
        this.requests.delete(Number(args.rid));
        return null;
      case "plugin:http|fetch_cancel_body":
        this.bodies.get(Number(args.rid))?.response.destroy();
        this.bodies.delete(Number(args.rid));
        return null;
      default:
        throw `Command ${cmd} not found`;
    }
  }

  closeAll(): void {
    for (const pending of this.requests.values()) pending.request?.destroy();
    for (const body of this.bodies.values()) body.response.destroy();
    this.requests.clear();
    this.bodies.clear();
  }

  private open(config: ClientConfig): number {
    const url = new URL(config.url);
    if (url.origin !== this.target.apiOrigin) throw `url not allowed on the configured scope: ${config.url}`;
    const rid = this.nextRid++;
    this.requests.set(rid, { config, request: null });
    return rid;
  }

  private send(rid: number): Promise<unknown> {
    const pending = this.requests.get(rid);
    if (!pending) return Promise.reject("the request was cancelled");
    const { config } = pending;
    const url = new URL(config.url);
    return new Promise((resolve, reject) => {
      const outgoing = request({
        host: "127.0.0.1",
        port: this.target.port,
        servername: url.hostname,
        ca: this.target.caPem,
        method: config.method,
        path: url.pathname + url.search,
        headers: { ...Object.fromEntries(config.headers), host: url.hostname },
      });
      pending.request = outgoing;
      const connectTimer = setTimeout(() => outgoing.destroy(new Error("connect timed out")), config.connectTimeout);
      outgoing.on("socket", (socket) => socket.once("secureConnect", () => clearTimeout(connectTimer)));
      outgoing.on("error", (error) => {
        clearTimeout(connectTimer);
        reject(String(error.message));
      });
      outgoing.on("response", (response) => {
        this.requests.delete(rid);
        const bodyRid = this.nextRid++;
        const reader: BodyReader = { response, chunks: [], ended: false, error: null, wake: null };
        const wake = () => {
          reader.wake?.();
          reader.wake = null;
        };
        response.on("data", (chunk: Buffer) => {
          reader.chunks.push(chunk);
          wake();
        });
        response.on("end", () => {
          reader.ended = true;
          wake();
        });
        const fail = (error: Error) => {
          reader.error ??= error;
          wake();
        };
        response.on("error", fail);
        response.on("aborted", () => fail(new Error("connection reset")));
        response.socket?.on("close", () => {
          if (!reader.ended) fail(new Error("connection closed"));
        });
        this.bodies.set(bodyRid, reader);
        resolve({
          status: response.statusCode ?? 0,
          statusText: response.statusMessage ?? "",
          url: config.url,
          headers: Object.entries(response.headers).flatMap(([name, value]) =>
            Array.isArray(value) ? value.map((one) => [name, one]) : value === undefined ? [] : [[name, value]],
          ),
          rid: bodyRid,
        });
      });
      outgoing.end(config.data ?? undefined);
    });
  }

  private async read(rid: number): Promise<unknown> {
    const reader = this.bodies.get(rid);
    if (!reader) throw "the body was cancelled";
    while (reader.chunks.length === 0 && !reader.ended && !reader.error) {
      await new Promise<void>((resolve) => (reader.wake = resolve));
    }
    if (reader.chunks.length > 0) {
      const data = Buffer.concat(reader.chunks.splice(0)).toString("base64");
      return { data, done: false };
    }
    if (reader.error) {
      this.bodies.delete(rid);
      throw String(reader.error.message);
    }
    this.bodies.delete(rid);
    return { data: "", done: true };
  }
}

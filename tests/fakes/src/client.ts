// A small HTTPS client for Node tests: sends one request to the fake as if to a named host, trusting the
// test CA, and reads the whole reply (or the first part of an event stream).
import { request } from "node:https";

export interface FakeRequestOptions {
  port: number;
  caPem: string;
  host: string;
  method?: string;
  path: string;
  headers?: Record<string, string>;
  /** A JSON value to send (sets "content-type"), or text as it is. */
  json?: unknown;
  body?: string;
  /** Gives up after this many milliseconds with an error. */
  timeoutMs?: number;
}

export interface FakeReply {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  text: string;
  /** The body parsed as JSON; undefined when it is not JSON. */
  json: unknown;
}

export function fakeRequest(options: FakeRequestOptions): Promise<FakeReply> {
  const headers: Record<string, string> = { ...options.headers };
  let body = options.body;
  if (options.json !== undefined) {
    body = JSON.stringify(options.json);
    headers["content-type"] ??= "application/json";
  }
  return new Promise((resolve, reject) => {
    const req = request(
      {
        host: "127.0.0.1",
        port: options.port,
        servername: options.host,
        ca: options.caPem,
        method: options.method ?? "GET",
        path: options.path,
        headers: { host: options.host, ...headers },
        timeout: options.timeoutMs ?? 10_000,
      },
      (res) => {
        const chunks: Buffer[] = [];
        res.on("data", (chunk: Buffer) => chunks.push(chunk));
        res.on("error", reject);
        res.on("end", () => {
          const text = Buffer.concat(chunks).toString("utf8");
          let json: unknown;
          try {
            json = JSON.parse(text);
          } catch {
            json = undefined;
          }
          resolve({ status: res.statusCode ?? 0, headers: res.headers, text, json });
        });
      },
    );
    req.on("timeout", () => req.destroy(new Error(`no reply from the fake within ${options.timeoutMs ?? 10_000} ms`)));
    req.on("error", reject);
    req.end(body);
  });
}

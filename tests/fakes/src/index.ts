// Starts the fake in the calling process: one listener on loopback for every host it serves, over HTTPS, or
// through it as a proxy for clients that can only be given a proxy.
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import { makeServerCredentials, writeCaCertificate } from "./certificates.ts";
import { FakeService } from "./fakeService.ts";
import { HOST_ROLES, loadHostMap, roleOfHost, type HostMap, type HostRole } from "./hosts.ts";
import { shareWithProxy } from "./http/proxyPort.ts";

export interface StartOptions {
  /** Loopback port, for HTTPS and for the proxy alike; 0 (the default) picks a free one. */
  port?: number;
  /** Where to write the test CA's certificate (PEM) for clients to trust; nothing is written when absent. */
  caPath?: string;
  /** The build settings to read the host names from; config/build.json of the checkout by default. */
  buildConfig?: string;
}

export interface RunningFake {
  port: number;
  /** The file holding the CA certificate, when one was asked for. */
  caPath: string | null;
  caPem: string;
  hosts: HostMap;
  /** The in-process control operations (state, failures, request log, events, sign-in). */
  service: FakeService;
  /** "https://{host}" of a role, as the program under test names it. */
  origin(role: HostRole): string;
  /** Chromium's --host-resolver-rules value that sends every served host to this listener. */
  hostResolverRules(): string;
  /** libcurl CURLOPT_CONNECT_TO entries ("host:443:127.0.0.1:port") for every served host. */
  connectTo(): string[];
  close(): Promise<void>;
}

const LOOPBACK = "127.0.0.1";

export async function startFakeService(options: StartOptions = {}): Promise<RunningFake> {
  const hosts = loadHostMap(options.buildConfig);
  const credentials = makeServerCredentials(HOST_ROLES.map((role) => hosts[role]));
  if (options.caPath) writeCaCertificate(options.caPath, credentials.caPem);
  const service = new FakeService(hosts);
  const server: Server = createServer({ cert: credentials.certPem, key: credentials.keyPem }, (req, res) => {
    service.handle(req, res).catch((error: Error) => {
      if (!res.headersSent) res.writeHead(500, { "content-type": "text/plain" });
      res.end(`The fake failed: ${error.message}\n`);
    });
  });
  const shared = shareWithProxy(server, (host) => roleOfHost(hosts, host) !== null);
  await new Promise<void>((resolve, reject) => {
    shared.listener.once("error", reject);
    shared.listener.listen(options.port ?? 0, LOOPBACK, () => resolve());
  });
  const port = (shared.listener.address() as AddressInfo).port;
  const names = [...new Set(HOST_ROLES.map((role) => hosts[role]))];
  return {
    port,
    caPath: options.caPath ?? null,
    caPem: credentials.caPem,
    hosts,
    service,
    origin: (role) => `https://${hosts[role]}`,
    hostResolverRules: () => names.map((name) => `MAP ${name} ${LOOPBACK}:${port}`).join(", "),
    connectTo: () => names.map((name) => `${name}:443:${LOOPBACK}:${port}`),
    close: () =>
      new Promise<void>((resolve) => {
        service.shutdown();
        void shared.close().then(resolve);
      }),
  };
}

export { FakeService } from "./fakeService.ts";
export type { FailureAction, FailureRule, FailureRuleInput } from "./failures.ts";
export type { HostMap, HostRole } from "./hosts.ts";
export type { RecordedRequest, RequestFilter } from "./requestLog.ts";
export { challengeOf } from "./service/signIns.ts";
export * from "./state.ts";
export { fakeRequest, type FakeReply, type FakeRequestOptions } from "./client.ts";

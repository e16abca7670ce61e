// The fake's one port serves two kinds of client: HTTPS clients that send host names to it themselves
// (libcurl, Node, Chromium's resolver rules), and clients that can only be pointed at a proxy (a web view's
// own loads of images). A connection that opens with a TLS handshake goes straight to the HTTPS server;
// anything else is read as plain HTTP, where only CONNECT to port 443 of a served host is answered, by
// tunnelling into the same HTTPS server, so the Host header, the certificate and the request log stay as
// they are for direct clients.
import { createServer as createHttpServer, type IncomingMessage } from "node:http";
import type { Server as HttpsServer } from "node:https";
import { createServer as createNetServer, type Server as NetServer, type Socket } from "node:net";

const TLS_HANDSHAKE_RECORD = 0x16;
const HTTPS_PORT = 443;

export interface SharedPort {
  listener: NetServer;
  /** Stops listening and ends every connection, tunnelled or not. */
  close(): Promise<void>;
}

/** The host and port of a CONNECT target ("host:port"), or null when it is not one. */
export function connectTarget(target: string | undefined): { host: string; port: number } | null {
  const match = /^([a-z0-9.-]+):(\d{1,5})$/i.exec(target ?? "");
  if (!match) return null;
  return { host: match[1]!.toLowerCase(), port: Number(match[2]) };
}

export function shareWithProxy(https: HttpsServer, serves: (host: string) => boolean): SharedPort {
  const sockets = new Set<Socket>();
  const proxy = createHttpServer((_req, res) => {
    res.writeHead(405, { "content-type": "text/plain; charset=utf-8" });
    res.end("The fake's proxy only tunnels CONNECT to port 443 of the hosts it serves.\n");
  });
  proxy.on("connect", (req: IncomingMessage, socket: Socket, head: Buffer) => {
    const target = connectTarget(req.url);
    if (!target || target.port !== HTTPS_PORT || !serves(target.host)) {
      socket.end("HTTP/1.1 403 Forbidden\r\ncontent-length: 0\r\nconnection: close\r\n\r\n");
      return;
    }
    socket.write("HTTP/1.1 200 Connection Established\r\n\r\n");
    if (head.length > 0) socket.unshift(head);
    https.emit("connection", socket);
  });
  const listener = createNetServer((socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
    // A client that resets is not the fake's failure; the servers see the end of the socket as usual.
    socket.on("error", () => undefined);
    socket.once("data", (first: Buffer) => {
      socket.pause();
      socket.unshift(first);
      if (first[0] === TLS_HANDSHAKE_RECORD) {
        https.emit("connection", socket);
        return;
      }
      proxy.emit("connection", socket);
      // The HTTP parser reads through the stream, which stays paused until asked.
      socket.resume();
    });
  });
  return {
    listener,
    close: () =>
      new Promise<void>((resolve) => {
        listener.close(() => resolve());
        for (const socket of sockets) socket.destroy();
      }),
  };
}

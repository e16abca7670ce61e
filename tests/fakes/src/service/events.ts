// The per-server live event streams: open connections, heartbeats, events pushed by tests, and the ways a
// stream can end (orderly end of the body, or a reset connection).
import type { ServerResponse } from "node:http";
import type { StreamSettings } from "../state.ts";

interface OpenStream {
  serverId: string;
  res: ServerResponse;
  sent: number;
  drop: { afterEvents: number; abrupt: boolean } | null;
  heartbeat: NodeJS.Timeout | null;
}

export function eventFrame(event: string, data: unknown): string {
  return `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;
}

export class EventHub {
  private readonly streams = new Set<OpenStream>();

  constructor(
    private readonly settings: () => StreamSettings,
    private readonly nowSeconds: () => number,
  ) {}

  open(serverId: string, res: ServerResponse, drop: OpenStream["drop"]): void {
    res.writeHead(200, {
      "content-type": "text/event-stream; charset=utf-8",
      "cache-control": "no-cache",
      connection: "keep-alive",
    });
    res.flushHeaders();
    const stream: OpenStream = { serverId, res, sent: 0, drop, heartbeat: null };
    this.streams.add(stream);
    res.on("close", () => this.forget(stream));
    if (drop && drop.afterEvents === 0) return this.end(stream, drop.abrupt);
    const { heartbeatMs, heartbeatOnConnect } = this.settings();
    if (heartbeatOnConnect) this.write(stream, eventFrame("heartbeat", { at: this.nowSeconds() }));
    if (heartbeatMs > 0 && this.streams.has(stream)) {
      stream.heartbeat = setInterval(() => this.write(stream, eventFrame("heartbeat", { at: this.nowSeconds() })), heartbeatMs);
      stream.heartbeat.unref();
    }
  }

  /** Sends one event to every open stream of the server; gives how many streams it reached. */
  publish(serverId: string, event: string, data: unknown): number {
    return this.publishRaw(serverId, eventFrame(event, data));
  }

  /** Sends text exactly as given (partial frames, broken JSON, comments). */
  publishRaw(serverId: string, text: string): number {
    let reached = 0;
    for (const stream of [...this.streams]) {
      if (stream.serverId !== serverId) continue;
      this.write(stream, text);
      reached++;
    }
    return reached;
  }

  /** Ends the server's streams (every stream when no server is named); gives how many it ended. */
  close(serverId: string | null, abrupt: boolean): number {
    let closed = 0;
    for (const stream of [...this.streams]) {
      if (serverId !== null && stream.serverId !== serverId) continue;
      this.end(stream, abrupt);
      closed++;
    }
    return closed;
  }

  closeAll(abrupt: boolean): void {
    this.close(null, abrupt);
  }

  /** Open streams per server id. */
  counts(): Record<string, number> {
    const counts: Record<string, number> = {};
    for (const stream of this.streams) counts[stream.serverId] = (counts[stream.serverId] ?? 0) + 1;
    return counts;
  }

  private write(stream: OpenStream, text: string): void {
    if (!this.streams.has(stream)) return;
    stream.res.write(text);
    stream.sent++;
    if (stream.drop && stream.sent >= stream.drop.afterEvents) this.end(stream, stream.drop.abrupt);
  }

  private end(stream: OpenStream, abrupt: boolean): void {
    this.forget(stream);
    if (abrupt) stream.res.destroy();
    else stream.res.end();
  }

  private forget(stream: OpenStream): void {
    if (stream.heartbeat) clearInterval(stream.heartbeat);
    this.streams.delete(stream);
  }
}

// The one live event stream of the main page: the selected server's, while someone is signed in.
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { api } from "../../api/api";
import type { LiveEvent } from "../../api/eventFrames";
import { logError } from "../../shared/frontendLog";
import { useAccount } from "../account/AccountProvider";
import { openLiveConnection, type LiveStreamSource } from "./liveConnection";
import { useLatest } from "../../shared/useLatest";

export interface LiveFeedStatus {
  expected: boolean;
  connected: boolean;
}

type Handler = (event: LiveEvent) => void;

interface Subscriptions {
  subscribe(handler: Handler): () => void;
}

const SubscriptionContext = createContext<Subscriptions | null>(null);
const NOT_EXPECTED: LiveFeedStatus = Object.freeze({ expected: false, connected: false });
export const LiveFeedStatusContext = createContext<LiveFeedStatus>(NOT_EXPECTED);

const apiSource: LiveStreamSource = {
  stream: (server, onEvent, onError) => api.erlc.stream(server, onEvent, onError),
  resume: (server) => api.erlc.resume(server),
};

export function LiveFeedProvider({ children, source = apiSource }: { children: ReactNode; source?: LiveStreamSource }) {
  const account = useAccount();
  const target = account.status === "signedIn" ? (account.server?.id ?? null) : null;
  const [deliveredServer, setDeliveredServer] = useState<string | null>(null);
  const subscribers = useRef(new Set<Handler>());
  const [subscriptions] = useState<Subscriptions>(() => ({
    subscribe(handler) {
      // A wrapper per subscription, so one handler subscribed twice is called twice.
      const entry: Handler = (event) => handler(event);
      subscribers.current.add(entry);
      return () => subscribers.current.delete(entry);
    },
  }));

  useEffect(() => {
    // A server counts as connected only once its current stream has delivered, also on a return to it.
    setDeliveredServer(null);
    if (target === null) return;
    return openLiveConnection(target, source, {
      onDelivered: setDeliveredServer,
      onEvent: (event) => {
        for (const subscriber of [...subscribers.current]) {
          // One failing subscriber must not starve the others or end the stream.
          try {
            subscriber(event);
          } catch (error) {
            logError("main", error, "A live event handler failed");
          }
        }
      },
    });
  }, [target, source]);

  const status: LiveFeedStatus = { expected: target !== null, connected: target !== null && deliveredServer === target };
  const memoStatus = useStableStatus(status);

  return (
    <SubscriptionContext.Provider value={subscriptions}>
      <LiveFeedStatusContext.Provider value={memoStatus}>{children}</LiveFeedStatusContext.Provider>
    </SubscriptionContext.Provider>
  );
}

function useStableStatus({ expected, connected }: LiveFeedStatus): LiveFeedStatus {
  return useMemo(() => ({ expected, connected }), [expected, connected]);
}

export function useLiveEvents(handler: Handler): void {
  const subscriptions = useContext(SubscriptionContext);
  const latest = useLatest(handler);
  useEffect(() => subscriptions?.subscribe((event) => latest.current(event)), [subscriptions, latest]);
}

export const useLiveFeedStatus = (): LiveFeedStatus => useContext(LiveFeedStatusContext);

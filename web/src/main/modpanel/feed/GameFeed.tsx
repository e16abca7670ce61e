// "What's happening in game?": the snapshot's logs as one searchable list.
import { memo, useMemo, useState, type ReactElement } from "react";
import { Avatar } from "../../../shared/controls/Avatar";
import type { PlayerRef } from "../../../api/records";
import { formatAgo } from "../../../shared/controls";
import { EmptyState } from "../parts/EmptyState";
import { LoadingBlock } from "../parts/LoadingBlock";
import { PanelSection } from "../parts/PanelSection";
import { SearchField } from "../parts/SearchField";
import { SegmentedControl } from "../parts/SegmentedControl";
import { ServerGlyph } from "../parts/ServerGlyph";
import { FEED_CAP, filterFeed, isGameServer, refName, type FeedEntry, type FeedKind } from "./feed";

export interface GameFeedProps {
  entries: readonly FeedEntry[] | null;
  headshots: Record<string, string>;
  commands: boolean;
  error: string | null;
  now: number;
  onOpen: (player: PlayerRef) => void;
}

const kindOptions = (commands: boolean) => [
  { value: "all", label: "All" },
  { value: "activity", label: "Activity" },
  { value: "kills", label: "Kills" },
  ...(commands ? [{ value: "commands", label: "Commands" }] : []),
  { value: "calls", label: "Calls" },
];

function Name({ player, onOpen }: { player: PlayerRef | null; onOpen: (player: PlayerRef) => void }) {
  const name = refName(player);
  // The card is the card of a username: a reference with an id alone names the player but opens nothing.
  if (!player || isGameServer(player) || player.id === null || !player.username) return <strong>{name}</strong>;
  return (
    <button type="button" className="tolvo-link-button" onClick={() => onOpen(player)}>
      {name}
    </button>
  );
}

const FeedRow = memo(function FeedRow({ entry, headshots, now, onOpen }: { entry: FeedEntry; headshots: Record<string, string>; now: number; onOpen: (player: PlayerRef) => void }) {
  const actorId = entry.actor?.id;
  return (
    <li className="tolvo-feed-row">
      {entry.server ? (
        <ServerGlyph />
      ) : (
        <Avatar src={actorId != null ? headshots[String(actorId)] : null} name={refName(entry.actor)} round sizeClass="tolvo-avatar-24" />
      )}
      <p className="tolvo-feed-text" data-test="feed-text">
        <Name player={entry.actor} onOpen={onOpen} /> <span className="tolvo-feed-verb">{entry.verb}</span>
        {entry.target && (
          <>
            {" "}
            <Name player={entry.target} onOpen={onOpen} />
          </>
        )}
        {entry.object !== null && (
          <>
            {" "}
            {entry.kind === "commands" ? <code className="tolvo-feed-code">{entry.object}</code> : <span>{entry.object}</span>}
          </>
        )}
      </p>
      <span className="tolvo-feed-age">{formatAgo(entry.at, now)}</span>
    </li>
  );
});

export function GameFeed({ entries, headshots, commands, error, now, onOpen }: GameFeedProps) {
  const [kind, setKind] = useState<FeedKind>("all");
  const [query, setQuery] = useState("");
  const shown = useMemo(() => (entries ? filterFeed(entries, kind, query).slice(0, FEED_CAP) : null), [entries, kind, query]);
  return (
    <PanelSection title="What's happening in game?" fill>
      <SearchField label={commands ? "Search players, commands and calls" : "Search players and calls"} value={query} onChange={setQuery} />
      <SegmentedControl label="Show" options={kindOptions(commands)} value={kind} onChange={(value) => setKind(value as FeedKind)} />
      <FeedBody entries={entries} shown={shown} error={error}>
        <ul className="tolvo-feed-list">
          {shown?.map((entry) => <FeedRow key={entry.key} entry={entry} headshots={headshots} now={now} onOpen={onOpen} />)}
        </ul>
      </FeedBody>
    </PanelSection>
  );
}

function FeedBody({ entries, shown, error, children }: { entries: readonly FeedEntry[] | null; shown: FeedEntry[] | null; error: string | null; children: ReactElement }) {
  if (entries === null) return error ? <EmptyState title="No live game feed" line={error} /> : <LoadingBlock height={96} />;
  if (shown?.length === 0) return <EmptyState title={entries.length > 0 ? "Nothing matches" : "Nothing has happened yet"} />;
  return children;
}

// "What's happening in game?": the snapshot's logs as one searchable list.
import { useMemo, useState, type ReactElement } from "react";
import type { PlayerRef } from "../../../api/records";
import type { SelectOption } from "../../../shared/controls";
import { EmptyState } from "../parts/EmptyState";
import { LoadingBlock } from "../parts/LoadingBlock";
import { PanelSection } from "../parts/PanelSection";
import { SearchField } from "../parts/SearchField";
import { SegmentedControl } from "../parts/SegmentedControl";
import { FEED_CAP, filterFeed, type FeedEntry, type FeedKind } from "./feed";
import { FeedRow } from "./FeedRow";

export interface GameFeedProps {
  entries: readonly FeedEntry[] | null;
  headshots: Record<string, string>;
  commands: boolean;
  error: string | null;
  now: number;
  onOpen: (player: PlayerRef) => void;
}

const kindOptions = (commands: boolean): SelectOption<FeedKind>[] => [
  { value: "all", label: "All" },
  { value: "activity", label: "Activity" },
  { value: "kills", label: "Kills" },
  ...(commands ? [{ value: "commands" as const, label: "Commands" }] : []),
  { value: "calls", label: "Calls" },
];

export function GameFeed({ entries, headshots, commands, error, now, onOpen }: GameFeedProps) {
  const [kind, setKind] = useState<FeedKind>("all");
  const [query, setQuery] = useState("");
  const shown = useMemo(() => (entries ? filterFeed(entries, kind, query).slice(0, FEED_CAP) : null), [entries, kind, query]);
  const kinds = useMemo(() => kindOptions(commands), [commands]);
  return (
    <PanelSection title="What's happening in game?" fill>
      <SearchField label={commands ? "Search players, commands and calls" : "Search players and calls"} value={query} onChange={setQuery} />
      <SegmentedControl label="Show" options={kinds} value={kind} onChange={setKind} />
      <FeedBody entries={entries} shown={shown} error={error}>
        <ul className="tolvo-feed-list" data-test="feed-list">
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

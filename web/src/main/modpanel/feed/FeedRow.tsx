// One line of the game feed; memoised, so a refresh redraws only the lines whose entry changed.
import { memo } from "react";
import type { PlayerRef } from "../../../api/records";
import { formatAgo } from "../../../shared/controls";
import { Avatar } from "../../../shared/controls/Avatar";
import { ServerGlyph } from "../parts/ServerGlyph";
import { isGameServer, refName, targetName, type FeedEntry } from "./feed";

function Name({ player, name, onOpen }: { player: PlayerRef | null; name: string; onOpen: (player: PlayerRef) => void }) {
  // The card is the card of a username: a reference with an id alone names the player but opens nothing.
  if (!player || isGameServer(player) || player.id === null || !player.username) return <strong>{name}</strong>;
  return (
    <button type="button" className="tolvo-link-button" onClick={() => onOpen(player)}>
      {name}
    </button>
  );
}

export const FeedRow = memo(function FeedRow({ entry, headshots, now, onOpen }: { entry: FeedEntry; headshots: Record<string, string>; now: number; onOpen: (player: PlayerRef) => void }) {
  const actorId = entry.actor?.id;
  return (
    <li className="tolvo-feed-row">
      {entry.server ? (
        <ServerGlyph />
      ) : (
        <Avatar src={actorId != null ? headshots[String(actorId)] : null} name={refName(entry.actor)} round sizeClass="tolvo-avatar-24" />
      )}
      <p className="tolvo-feed-text" data-test="feed-text">
        <Name player={entry.actor} name={refName(entry.actor)} onOpen={onOpen} /> <span className="tolvo-feed-verb">{entry.verb}</span>
        {entry.target && (
          <>
            {" "}
            <Name player={entry.target} name={targetName(entry.target)} onOpen={onOpen} />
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

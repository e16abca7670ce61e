import { ExternalLink } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { TeamChip } from "../shared/controls/TeamChip";
import { classNames } from "../shared/classNames";
import { logError } from "../shared/frontendLog";
import { openExternal, writeClipboardText } from "../shared/shellPlugins";
import type { Candidate, RobloxUser } from "../shared/nativeRecords";
import { DISCORD_CHIPS, type DiscordCheckStatus } from "./cardState";
import { robloxProfileUrl } from "../api/robloxProfile";
import { COPIED_FEEDBACK_MS, summaryFacts, type SummaryRecord } from "./summary";

export interface CandidateSummaryProps {
  candidate: Candidate;
  user: RobloxUser | null;
  headshot: string | null;
  record: SummaryRecord | null;
  discordStatus: DiscordCheckStatus | null;
}

function InfoChip({ children }: { children: string }) {
  return (
    <span className="ov-info-chip">
      <span className="tolvo-fit">{children}</span>
    </span>
  );
}

// "Copied" shows only once the clipboard has the text.
function useCopy(): [boolean, (text: string) => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = (text: string) => {
    writeClipboardText(text).then(
      () => {
        clearTimeout(timer.current);
        setCopied(true);
        timer.current = setTimeout(() => setCopied(false), COPIED_FEEDBACK_MS);
      },
      (error: unknown) => logError("overlay", error, "Copying the name failed"),
    );
  };
  return [copied, copy];
}

export function CandidateSummary({ candidate, user, headshot, record, discordStatus }: CandidateSummaryProps) {
  const facts = summaryFacts(candidate, user, record, headshot);
  const profile = robloxProfileUrl(facts.id);
  const [copied, copy] = useCopy();
  return (
    <div className="ov-summary">
      <div className="ov-summary-avatar">
        {facts.image && <img src={facts.image} alt="" draggable={false} />}
        {facts.inGame && <span className="ov-in-game" role="img" aria-label="In game" />}
      </div>
      <div className="ov-summary-text">
        <button type="button" className="ov-name" title="Copy username" onClick={() => copy(facts.displayName)}>
          {facts.displayName}
        </button>
        <div className="ov-id-line">
          <span>{copied ? "Copied" : (facts.id ?? "Not verified with Roblox")}</span>
          {profile !== null && (
            <button
              type="button"
              className="ov-link-button"
              aria-label="Open Roblox profile"
              title="Open Roblox profile"
              onClick={() => void openExternal(profile)}
            >
              <ExternalLink size={12} />
            </button>
          )}
        </div>
        <div className="ov-chips">
          {facts.presence.kind === "team" && <TeamChip team={facts.presence.team} />}
          {facts.presence.kind === "notInGame" && <InfoChip>Not in Game</InfoChip>}
          {facts.presence.kind === "loading" && <span className="ov-chip-placeholder ov-pulse" data-testid="chip-placeholder" />}
          {facts.permission && <InfoChip>{facts.permission}</InfoChip>}
          {discordStatus !== null && (
            <span
              role="status"
              aria-live="polite"
              className={classNames("ov-tone-chip", discordStatus === "checking" && "ov-pulse")}
              data-chip-tone={DISCORD_CHIPS[discordStatus].tone}
            >
              {DISCORD_CHIPS[discordStatus].text}
            </span>
          )}
          {facts.sessionTime && <InfoChip>{facts.sessionTime}</InfoChip>}
        </div>
      </div>
    </div>
  );
}

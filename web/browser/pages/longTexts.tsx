// Probe page: the boxes that show texts of any length, each fed one long unbroken word, in a box of the width
// they get on the real pages. Each case is a section named by data-case.
import "../../src/styles/shared.css";
import "./longTexts.css";
import type { ReactNode } from "react";
import { TeamChip } from "../../src/shared/controls/TeamChip";
import { Badge } from "../../src/main/modpanel/parts/Badge";
import { HistoryRow } from "../../src/main/settings/history/HistoryRow";
import { historyEntry } from "../../src/main/settings/history/entry.fixture";
import { CandidateSummary } from "../../src/overlay/CandidateSummary";
import { Button, SettingsRow, Switch } from "../../src/shared/controls";
import type { Candidate } from "../../src/shared/nativeRecords";
import { startPage } from "../../src/shared/startPage";

// The probe's clock stands still at its load, as its texts need no ticking.
const LOADED_AT = Date.now();

const word = (length: number) => "W".repeat(length);

function Case({ name, width, children }: { name: string; width: number; children: ReactNode }) {
  return (
    <section data-case={name} style={{ width, margin: 16, outline: "1px dashed #555" }}>
      {children}
    </section>
  );
}

const candidate: Candidate = { username: "AnaPlays", raw: "AnaPlays", bbox: { x: 0, y: 0, width: 1, height: 1 }, centreDistance: 0, fromMention: false, score: 1 };
const live = { id: 501, username: "AnaPlays", team: word(120), callsign: null, permission: word(120), staff: false };

function LongTexts() {
  return (
    <main>
      <Case name="custom alert" width={520}>
        <SettingsRow title={`Kick in ${word(100)}`}>
          <Switch checked label="Alert on" onChange={() => undefined} />
          <Button variant="ghost" size="icon-sm" aria-label="Delete alert">
            x
          </Button>
        </SettingsRow>
      </Case>
      <Case name="punishment badge" width={260}>
        <div style={{ display: "flex", flexDirection: "column", alignItems: "flex-start" }}>
          <Badge tone="warn">{word(200)}</Badge>
        </div>
      </Case>
      <Case name="player card chips" width={300}>
        <div className="tolvo-player-card-who">
          <span className="tolvo-player-card-name">AnaPlays</span>
          <span className="tolvo-player-card-team">
            <TeamChip team={word(80)} />
            <span className="tolvo-fit">{word(300)}</span>
          </span>
        </div>
      </Case>
      <Case name="overlay chips" width={300}>
        <CandidateSummary candidate={candidate} user={null} headshot={null} record={{ live, playtime: null }} discordStatus={null} />
      </Case>
      <Case name="history row" width={560}>
        <HistoryRow
          entry={historyEntry("ana", { displayName: word(150), userId: 501 })}
          now={LOADED_AT}
          selected={false}
          selecting={false}
          focused={false}
          onToggle={() => undefined}
          onForget={() => undefined}
          onFocusRow={() => undefined}
        />
      </Case>
    </main>
  );
}

void startPage("main", () => <LongTexts />);

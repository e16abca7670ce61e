// Probe page: every shared control and style class on one page, for the screenshots of the page tests.
import "../../src/styles/shared.css";
import "./gallery.css";
import { useState } from "react";
import { Avatar } from "../../src/shared/controls/Avatar";
import { TONE_CLASSES } from "../../src/api/display";
import { TeamChip } from "../../src/shared/controls/TeamChip";
import {
  ActionSelect,
  AppIcon,
  AvatarTile,
  Button,
  Checkbox,
  PageFrame,
  PageSearchField,
  Select,
  SettingsGroup,
  SettingsRow,
  Switch,
  formatAgo,
  useNow,
} from "../../src/shared/controls";
import { startPage } from "../../src/shared/startPage";

const POSITIONS = [
  { value: "topCenter", label: "Top centre" },
  { value: "center", label: "Centre" },
  { value: "bottomCenter", label: "Bottom centre", disabled: true },
  { value: "topLeft", label: "Top left" },
];

function Gallery() {
  const [sounds, setSounds] = useState(true);
  const [notices, setNotices] = useState(false);
  const [checked, setChecked] = useState(true);
  const [position, setPosition] = useState("center");
  const [search, setSearch] = useState("Ana");
  const [chosen, setChosen] = useState("none yet");
  const now = useNow(1000);
  return (
    <main style={{ padding: "28px 32px", maxWidth: 760 }}>
      <PageFrame title="Shift 12:45" description="Every shared control of the pages, drawn with the design tokens of the dark theme.">
        <SettingsGroup title="Alerts" action={<Button size="xs" variant="quiet">Test sound</Button>} footnote="Sounds play only while the window is open.">
          <SettingsRow title="Alert sounds" description="A short ding for punishments and shifts">
            <Switch checked={sounds} label="Alert sounds" onChange={setSounds} />
          </SettingsRow>
          <SettingsRow title="Desktop notifications">
            <Switch checked={notices} label="Desktop notifications" onChange={setNotices} />
          </SettingsRow>
          <SettingsRow title="Card position" description="Where the card appears on screen">
            <Select options={POSITIONS} value={position} onChange={setPosition} label="Card position" />
          </SettingsRow>
          <SettingsRow title="Only over Roblox">
            <Checkbox checked={checked} label="Only over Roblox" onChange={setChecked} />
          </SettingsRow>
        </SettingsGroup>
        <div style={{ display: "flex", flexWrap: "wrap", gap: 10, alignItems: "center" }}>
          <Button>Default</Button>
          <Button variant="secondary">Secondary</Button>
          <Button variant="ghost">Ghost</Button>
          <Button variant="outline">Outline</Button>
          <Button variant="quiet">Quiet</Button>
          <Button variant="destructive">Destructive</Button>
          <Button variant="quiet" disabled>
            Disabled
          </Button>
          <Button variant="quiet" size="sm">
            Small
          </Button>
          <ActionSelect label="Actions" items={[{ value: "kick", label: "Kick" }, { value: "ban", label: "Ban" }]} onSelect={setChosen} />
          <span data-testid="chosen">{chosen}</span>
        </div>
        <div style={{ display: "flex", gap: 12, alignItems: "center" }}>
          <PageSearchField value={search} placeholder="Search players" onChange={setSearch} className="gallery-search" />
          <input className="tolvo-field" style={{ paddingInline: 12 }} placeholder="Reason" />
          <input className="tolvo-field" style={{ paddingInline: 12 }} aria-invalid="true" defaultValue="bad value" />
        </div>
        <div className="tolvo-card tolvo-card-list" style={{ display: "grid" }}>
          <div style={{ display: "flex", gap: 12, alignItems: "center", padding: 14 }}>
            <AvatarTile size="md" />
            <AvatarTile size="row" src="/icon.png" />
            <AvatarTile size="sm" />
            <AppIcon className="gallery-icon" />
            <Avatar name="ana maria" round />
            <Avatar name="Ben" />
            <span style={{ color: "var(--qx-ink-3)" }}>{formatAgo(now / 1000 - 3700, now)}</span>
          </div>
          <div style={{ display: "flex", gap: 8, alignItems: "center", padding: 14 }}>
            {["Police", "Sheriff", "Fire", "DOT", "Jail", "Civilian", null].map((team) => (
              <TeamChip key={team ?? "none"} team={team} />
            ))}
          </div>
          <div style={{ display: "flex", gap: 8, alignItems: "center", padding: 14 }}>
            <span className="tolvo-keycap">Ctrl</span>
            <span className="tolvo-keycap">Shift</span>
            <span className="tolvo-keycap">X</span>
            <span className="tolvo-keycap" data-size="lg">
              7
            </span>
            <span className="tolvo-keycap" data-ghost="true">
              +
            </span>
            {(["bad", "warn", "neutral"] as const).map((tone) => (
              <span key={tone} className={TONE_CLASSES[tone]} style={{ borderRadius: 999, padding: "2px 8px", fontSize: 11.5 }}>
                {tone}
              </span>
            ))}
            <button type="button" className="tolvo-panic tolvo-button" data-size="sm">
              Panic
            </button>
            <button type="button" className="tolvo-primary tolvo-button" data-size="sm">
              Primary
            </button>
          </div>
        </div>
      </PageFrame>
    </main>
  );
}

void startPage("main", () => <Gallery />);

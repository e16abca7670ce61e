// "Your Shift": the user's own shift with its actions.
import { useState } from "react";
import { Avatar } from "../../../shared/controls/Avatar";
import { api } from "../../../api/api";
import { userAvatarImage } from "../../../api/display";
import type { ShiftType } from "../../../api/records";
import { useCachedResource } from "../../../api/useCachedResource";
import { Button, Select } from "../../../shared/controls";
import { useAccount } from "../../account/AccountProvider";
import { Badge } from "../parts/Badge";
import { ShiftClock } from "./ShiftClock";
import type { ShiftControl } from "./useShiftControl";

const NO_TYPES = "You do not have access to any shift type here. Ask management for a role that opens one.";

function StartControls({ guildId, control }: { guildId: string; control: ShiftControl }) {
  const userId = useAccount().user?.id ?? null;
  const types = useCachedResource<ShiftType[]>(userId ? `shift-types:${guildId}:${userId}` : null, () => api.shifts.types(guildId, userId ?? undefined), undefined, true);
  const [chosen, setChosen] = useState<string | null>(null);
  const names = types.data?.map((type) => type.name) ?? [];
  const type = names.find((name) => name === chosen) ?? names[0];
  if (type === undefined) {
    const text = types.error ?? (types.data ? NO_TYPES : "Loading shift types…");
    return <p className="tolvo-shift-note">{text}</p>;
  }
  return (
    <div className="tolvo-shift-actions">
      {names.length > 1 && <Select label="Shift type" options={names.map((name) => ({ value: name, label: name }))} value={type} onChange={setChosen} />}
      <Button disabled={control.busy !== null || control.loading} onClick={() => control.run("start", type)}>
        Start Shift
      </Button>
    </div>
  );
}

export function ShiftCard({ guildId, control }: { guildId: string; control: ShiftControl }) {
  const { user } = useAccount();
  const name = user?.displayName || null;
  const { shift, busy } = control;
  return (
    <section aria-label="Your Shift" className="tolvo-shift-card">
      <header className="tolvo-shift-head">
        <Avatar src={user ? userAvatarImage(user) : null} name={name ?? "You"} round sizeClass="tolvo-avatar-40" />
        <span className="tolvo-shift-greeting">Hey, {name ?? "there"}!</span>
        {shift ? (
          <Badge tone={shift.onBreak ? "warn" : "good"}>
            {shift.onBreak ? "On Break" : "On Duty"} <ShiftClock shift={shift} />
          </Badge>
        ) : (
          <Badge>Off Duty</Badge>
        )}
      </header>
      {shift ? (
        <div className="tolvo-shift-actions tolvo-shift-actions-even">
          {shift.onBreak ? (
            <Button variant="secondary" disabled={busy !== null} onClick={() => control.run("resume")}>
              End Break
            </Button>
          ) : (
            <Button variant="secondary" disabled={busy !== null} onClick={() => control.run("break")}>
              Start Break
            </Button>
          )}
          <Button variant="destructive" disabled={busy !== null} onClick={() => control.run("end")}>
            End Shift
          </Button>
        </div>
      ) : (
        <StartControls guildId={guildId} control={control} />
      )}
    </section>
  );
}

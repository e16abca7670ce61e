import { classNames } from "../classNames";
import { teamTone } from "./teamTone";

export function TeamChip({ team, className }: { team: string | null | undefined; className?: string }) {
  return (
    <span className={classNames("tolvo-team-chip", className)} data-tone={teamTone(team)}>
      <span className="tolvo-fit">{team || "No team"}</span>
    </span>
  );
}

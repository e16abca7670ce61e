import { classNames } from "../shared/classNames";
import { teamTone } from "./display";

export function TeamChip({ team, className }: { team: string | null | undefined; className?: string }) {
  return (
    <span className={classNames("tolvo-team-chip", className)} data-tone={teamTone(team)}>
      <span className="tolvo-fit">{team || "No team"}</span>
    </span>
  );
}

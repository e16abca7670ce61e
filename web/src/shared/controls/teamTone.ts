// The colour family of an ER:LC team, for the chips that show it.
export type TeamTone = "police" | "sheriff" | "fire" | "dot" | "jail" | "civilian";
const TEAM_TONES: readonly TeamTone[] = ["police", "sheriff", "fire", "dot", "jail"];

export function teamTone(team: string | null | undefined): TeamTone {
  const lower = team?.toLowerCase() ?? "";
  return TEAM_TONES.find((tone) => tone === lower) ?? "civilian";
}

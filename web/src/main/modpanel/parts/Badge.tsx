import type { ReactNode } from "react";

export type BadgeTone = "neutral" | "good" | "warn" | "bad";

export function Badge({ tone = "neutral", children }: { tone?: BadgeTone; children: ReactNode }) {
  return (
    <span className="tolvo-badge" data-badge-tone={tone}>
      <span className="tolvo-fit">{children}</span>
    </span>
  );
}

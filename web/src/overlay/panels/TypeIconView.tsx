import { Ban, CircleAlert, Gavel, LogOut, StickyNote, TriangleAlert } from "lucide-react";
import { punishmentTypeIcon, type TypeIcon } from "./createLog";

const ICONS: Readonly<Record<TypeIcon, typeof Gavel>> = {
  triangle: TriangleAlert,
  ban: Ban,
  exit: LogOut,
  exclamation: CircleAlert,
  note: StickyNote,
  gavel: Gavel,
};

export function TypeIconView({ type }: { type: string }) {
  const kind = punishmentTypeIcon(type);
  const Icon = ICONS[kind];
  return <Icon size={14} className="ov-type-icon" data-icon={kind} aria-hidden="true" />;
}

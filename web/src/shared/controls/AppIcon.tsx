import { classNames } from "../classNames";

export type AppIconAsset = "flat" | "decorated";

const ICON_FILES: Record<AppIconAsset, string> = { flat: "/icon.png", decorated: "/iconDecorated.png" };

export function AppIcon({ asset = "flat", className }: { asset?: AppIconAsset; className?: string }) {
  return <img src={ICON_FILES[asset]} alt="" draggable={false} className={classNames("tolvo-app-icon", className)} />;
}

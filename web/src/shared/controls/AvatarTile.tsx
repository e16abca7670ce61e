import { classNames } from "../classNames";
import { AppIcon } from "./AppIcon";

export type AvatarTileSize = "sm" | "row" | "md";

export function AvatarTile({ src, size = "md", className }: { src?: string | null; size?: AvatarTileSize; className?: string }) {
  return (
    <span className={classNames("tolvo-avatar-tile", className)} data-size={size} data-test="avatar-tile">
      {src ? (
        <img src={src} alt="" draggable={false} className="tolvo-avatar-tile-image" />
      ) : (
        <AppIcon asset="decorated" className="tolvo-avatar-tile-fallback" />
      )}
    </span>
  );
}

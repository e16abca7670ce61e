import type { ServerInfo } from "../../api/records";
import { serverIconImage } from "../../api/display";
import { Avatar } from "../../shared/controls/Avatar";
import { serverLabel } from "../account/servers";

// A server's Discord icon, or the initials of its label.
export function ServerIcon({ server, size, imageSize, className }: { server: ServerInfo; size: number; imageSize: number; className: string }) {
  return (
    <span className={className} style={{ width: size, height: size }}>
      <Avatar src={serverIconImage(server, imageSize)} name={serverLabel(server)} sizeClass="tolvo-server-icon-fill" />
    </span>
  );
}

import { useState } from "react";
import { classNames } from "../classNames";
import { initials } from "./initials";

export interface AvatarProps {
  src?: string | null;
  name: string;
  round?: boolean;
  sizeClass?: string;
}

// A picture, or the name's initials when there is none or it failed to load.
export function Avatar({ src, name, round = false, sizeClass = "tolvo-avatar-28" }: AvatarProps) {
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const showImage = !!src && failedSrc !== src;
  return (
    <span aria-hidden="true" className={classNames("tolvo-avatar", sizeClass, round ? "tolvo-avatar-round" : "tolvo-avatar-square")}>
      {showImage ? <img src={src} alt="" draggable={false} onError={() => setFailedSrc(src)} /> : initials(name)}
    </span>
  );
}

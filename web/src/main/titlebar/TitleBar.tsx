// The main window's own title bar: it moves the window, maximizes on double click and holds the window buttons.
import type { MouseEvent, ReactNode } from "react";
import { classNames } from "../../shared/classNames";
import { isMac, startsDrag, togglesMaximize } from "./titleBarInput";
import { WindowControls } from "./WindowControls";
import { windowOperation } from "./windowOperation";

interface TitleBarProps {
  children?: ReactNode;
  className?: string;
  bare?: boolean;
}

export function TitleBar({ children, className, bare = false }: TitleBarProps) {
  const mac = isMac();
  const onMouseDown = (event: MouseEvent) => {
    if (startsDrag(event.nativeEvent)) windowOperation((window) => window.startDragging());
  };
  const onDoubleClick = (event: MouseEvent) => {
    if (togglesMaximize(event.nativeEvent, mac)) windowOperation((window) => window.toggleMaximize());
  };
  return (
    <header className={classNames("tolvo-titlebar", className)} data-mac={mac || undefined} onMouseDownCapture={onMouseDown} onDoubleClick={onDoubleClick}>
      {!bare && (
        <>
          <img className="tolvo-titlebar-logo" src="/tolvo.png" alt="" draggable={false} />
          <span className="tolvo-titlebar-name">Tolvo Dunmo</span>
        </>
      )}
      <div className="tolvo-titlebar-row">{children}</div>
      <WindowControls />
    </header>
  );
}

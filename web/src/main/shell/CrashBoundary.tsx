// Catches any render failure of the page and shows the crash screen in its place until a reload.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../../shared/controls";
import { logError } from "../../shared/frontendLog";
import { openLogFolder } from "../../shared/nativeCommands";
import { crashMessage, crashPlace } from "./crash";

interface CrashState {
  error: unknown;
  crashed: boolean;
}

export class CrashBoundary extends Component<{ children: ReactNode }, CrashState> {
  state: CrashState = { error: null, crashed: false };

  static getDerivedStateFromError(error: unknown): CrashState {
    return { error, crashed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    logError("render", error, `Tolvo Dunmo crashed in ${crashPlace(info.componentStack)}`);
  }

  render(): ReactNode {
    if (!this.state.crashed) return this.props.children;
    return <CrashScreen message={crashMessage(this.state.error)} />;
  }
}

export function CrashScreen({ message }: { message: string }) {
  return (
    <main className="tolvo-crash" role="alert">
      <h1>Something broke.</h1>
      <p>Tolvo Dunmo hit an error it could not recover from. Reloading usually fixes it, and your settings and shift are kept.</p>
      <code className="tolvo-crash-message" data-test="crash-message" title={message}>
        {message}
      </code>
      <div className="tolvo-crash-buttons">
        <Button onClick={() => window.location.reload()}>Reload Tolvo Dunmo</Button>
        <Button variant="secondary" onClick={() => void openLogFolder().catch(() => undefined)}>
          Open Logs Folder
        </Button>
      </div>
    </main>
  );
}

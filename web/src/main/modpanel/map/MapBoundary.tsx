import { Component, type ReactNode } from "react";
import { logError } from "../../../shared/frontendLog";

interface MapBoundaryProps {
  // New data gives the map another chance.
  resetKey: unknown;
  label: string;
  children: ReactNode;
}

interface MapBoundaryState {
  failedFor: unknown;
  failed: boolean;
}

export class MapBoundary extends Component<MapBoundaryProps, MapBoundaryState> {
  state: MapBoundaryState = { failed: false, failedFor: undefined };

  static getDerivedStateFromError(): Partial<MapBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: MapBoundaryProps, state: MapBoundaryState): Partial<MapBoundaryState> | null {
    if (state.failed && state.failedFor !== undefined && state.failedFor !== props.resetKey) return { failed: false, failedFor: undefined };
    return null;
  }

  componentDidCatch(error: unknown): void {
    this.setState({ failedFor: this.props.resetKey });
    logError("render", error, "The map could not be drawn");
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="tolvo-map tolvo-map-failed" role="img" aria-label={this.props.label}>
        The map could not be drawn.
      </div>
    );
  }
}


export function LoadingBlock({ height }: { height: 48 | 96 | 128 }) {
  return <div className="tolvo-loading-block" style={{ height }} role="status" aria-label="Loading" />;
}

import type { CSSProperties } from "react";
import { productName } from "../config/build";

export type WindowLabel = "main" | "overlay" | "panel";

const cardStyle: CSSProperties = {
  display: "inline-flex",
  flexDirection: "column",
  gap: 4,
  margin: 16,
  padding: "16px 24px",
  borderRadius: 12,
  background: "#15161a",
  color: "#f2f3f5",
  fontFamily: "system-ui, sans-serif",
};

// Stands in for a page's real content; it names the product and the window it runs in.
export function PagePlaceholder({ window }: { window: WindowLabel }) {
  return (
    <main style={cardStyle} data-window={window}>
      <h1 style={{ margin: 0, fontSize: 20 }}>{productName}</h1>
      <p style={{ margin: 0, fontSize: 13, opacity: 0.7 }}>{window}</p>
    </main>
  );
}

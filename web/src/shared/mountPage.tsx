import { StrictMode, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

export function mountPage(page: ReactNode): Root {
  const container = document.getElementById("root");
  if (container === null) throw new Error('the page has no element with the id "root" to render into');
  const root = createRoot(container);
  root.render(<StrictMode>{page}</StrictMode>);
  return root;
}

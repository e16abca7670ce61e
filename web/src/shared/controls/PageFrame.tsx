import type { ReactNode } from "react";

export interface PageFrameProps {
  title: string;
  description?: ReactNode;
  children?: ReactNode;
}

export function PageFrame({ title, description, children }: PageFrameProps) {
  return (
    <section className="tolvo-page-frame">
      <h1 className="tolvo-page-title">{title}</h1>
      {description && <p className="tolvo-page-description">{description}</p>}
      {children}
    </section>
  );
}

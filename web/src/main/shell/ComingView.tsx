// The places of screens that arrive in a later version: they say so and offer nothing that pretends to work.
import type { ReactNode } from "react";

export function ComingView({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <section className="tolvo-coming" aria-label={title}>
      <h1>{title}</h1>
      <p>This part of Tolvo Dunmo is coming in a later version.</p>
      {children}
    </section>
  );
}

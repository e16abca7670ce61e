
export function EmptyState({ title, line }: { title: string; line?: string | null }) {
  return (
    <div className="tolvo-empty">
      <p className="tolvo-empty-title">{title}</p>
      {line && <p className="tolvo-empty-line">{line}</p>}
    </div>
  );
}

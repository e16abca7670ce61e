export function KeyHint({ children }: { children: string }) {
  return (
    <kbd className="ov-keyhint" aria-hidden="true">
      {children}
    </kbd>
  );
}

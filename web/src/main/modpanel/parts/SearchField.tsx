import { Search } from "lucide-react";

export function SearchField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="tolvo-panel-search">
      <Search size={14} aria-hidden="true" className="tolvo-panel-search-glyph" />
      <input type="search" placeholder={label} aria-label={label} value={value} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

import { Search } from "lucide-react";
import "./parts.css";

export function SearchField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="tolvo-search">
      <Search size={14} aria-hidden="true" className="tolvo-search-glyph" />
      <input type="search" placeholder={label} aria-label={label} value={value} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

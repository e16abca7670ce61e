import { Search, X } from "lucide-react";
import { forwardRef, type KeyboardEvent } from "react";
import { classNames } from "../classNames";

export interface PageSearchFieldProps {
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  className?: string;
}

// A search box; the ref reaches the input so a page can focus it.
export const PageSearchField = forwardRef<HTMLInputElement, PageSearchFieldProps>(function PageSearchField(
  { value, placeholder, onChange, className },
  ref,
) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    if (value !== "") onChange("");
    else event.currentTarget.blur();
  };
  return (
    <label className={classNames("tolvo-field tolvo-search", className)}>
      <Search className="tolvo-search-icon" size={15} aria-hidden="true" />
      <input
        ref={ref}
        type="search"
        value={value}
        placeholder={placeholder}
        spellCheck={false}
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      {value !== "" && (
        <button type="button" className="tolvo-search-clear" aria-label="Clear search" onClick={() => onChange("")}>
          <X size={13} aria-hidden="true" />
        </button>
      )}
    </label>
  );
});

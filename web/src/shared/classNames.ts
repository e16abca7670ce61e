export type ClassValue = string | false | null | undefined | ClassValue[];

// The non-empty class names, nested lists flattened, joined by single blanks.
export function classNames(...values: ClassValue[]): string {
  const names: string[] = [];
  const add = (value: ClassValue) => {
    if (Array.isArray(value)) value.forEach(add);
    else if (value) names.push(value);
  };
  values.forEach(add);
  return names.join(" ");
}

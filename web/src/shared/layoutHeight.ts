// An element's laid-out height in CSS pixels, before any transform: a scaling entry animation must not
// change what is reported as the size.
export function layoutHeight(element: HTMLElement): number {
  const height = parseFloat(getComputedStyle(element).height);
  return Number.isFinite(height) ? height : element.offsetHeight;
}

// Texts of the crash screen and its log line.

export function crashPlace(componentStack: string | null | undefined): string {
  const first = componentStack
    ?.split("\n")
    .map((line) => line.trim())
    .find((line) => line !== "");
  return first ?? "a component";
}

export function crashMessage(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message === "" ? "Unknown error" : message;
}

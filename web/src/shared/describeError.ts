// One line of text for any thrown value, for logs and for texts shown to the user.

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

// DOMException is an error object everywhere, though not every engine derives it from Error.
const isErrorObject = (value: unknown): value is { name: string; message: string } =>
  value instanceof Error || (typeof DOMException !== "undefined" && value instanceof DOMException);

export function describeError(value: unknown): string {
  if (isErrorObject(value)) return value.message ? `${value.name}: ${value.message}` : value.name;
  if (typeof value === "string") return value;
  if (isObject(value) && "body" in value) {
    const body = isObject(value.body) ? value.body : {};
    const code = body.code === undefined || body.code === null ? "ERROR" : String(body.code);
    const detail = body.detail === undefined || body.detail === null ? "" : String(body.detail);
    return `${code}: ${detail}`;
  }
  try {
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    // falls through to the plain conversion
  }
  return String(value);
}

// The user-facing text of a failure.
export function noticeDetail(error: unknown): string {
  if (isObject(error) && isObject(error.body) && typeof error.body.detail === "string" && error.body.detail !== "") {
    return error.body.detail;
  }
  if (isErrorObject(error) && error.message !== "") return error.message;
  if (typeof error === "string" && error !== "") return error;
  return "Tolvo could not be reached.";
}

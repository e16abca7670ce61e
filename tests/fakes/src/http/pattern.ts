// Path patterns shared by the routes and the failure rules: "/v1/servers/:serverId/map" binds one segment
// per ":name", and a final "*" matches whatever follows (also nothing).

export type PathParams = Record<string, string>;

export function matchPath(pattern: string, path: string): PathParams | null {
  const want = pattern.split("/");
  const have = path.split("/");
  const params: PathParams = {};
  for (let i = 0; i < want.length; i++) {
    const segment = want[i]!;
    if (segment === "*" && i === want.length - 1) return params;
    const actual = have[i];
    if (actual === undefined) return null;
    if (segment.startsWith(":")) {
      if (actual === "") return null;
      params[segment.slice(1)] = safeDecode(actual);
    } else if (segment !== actual) {
      return null;
    }
  }
  return want.length === have.length ? params : null;
}

function safeDecode(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

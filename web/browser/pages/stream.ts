// Probe page: reads a server's live event stream through the page's own client and opens it again after
// every end, a bounded number of times, writing what it sees into the list.
import { api } from "../../src/api/api";
import { sessionReady } from "../../src/api/sessionStore";

const MAX_OPENINGS = 20;
const REOPEN_AFTER_MS = 200;
const server = new URLSearchParams(location.search).get("server") ?? "";
const list = document.getElementById("log") as HTMLOListElement;

function note(kind: string, text: string): void {
  const item = document.createElement("li");
  item.dataset.kind = kind;
  item.textContent = text;
  list.append(item);
}

function open(opening: number): void {
  note("open", String(opening));
  api.erlc.stream(
    server,
    (event) => note("event", JSON.stringify(event)),
    (error) => {
      note("error", error.code);
      if (opening < MAX_OPENINGS) setTimeout(() => open(opening + 1), REOPEN_AFTER_MS);
    },
  );
}

void sessionReady.then(() => open(1));

// The page's client, for the tests' plain requests through the same bridge.
Object.defineProperty(window, "__probeApi", { value: api });

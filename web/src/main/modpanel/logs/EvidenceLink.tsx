// An evidence link, shown only for http(s) addresses and opened in the browser through the shell.
import { logError } from "../../../shared/frontendLog";
import { openUrl } from "../../../shared/opener";
import { isEvidenceLink } from "./logRules";

export function EvidenceLink({ url }: { url: string }) {
  const trimmed = url.trim();
  if (!isEvidenceLink(trimmed)) return null;
  return (
    <>
      {" "}
      <a
        href={trimmed}
        target="_blank"
        rel="noreferrer noopener"
        className="tolvo-log-evidence"
        onClick={(event) => {
          event.preventDefault();
          openUrl(trimmed).catch((error: unknown) => logError("panel", error, "Opening the evidence failed"));
        }}
      >
        Evidence
      </a>
    </>
  );
}

// The page-side API as the test pages reach it.
import * as shell from "../../../platform/shell/js/index";

(window as unknown as { shellApi: typeof shell }).shellApi = shell;

import "../styles/shared.css";
import { sessionReady } from "../api/sessionStore";
import { startPage } from "../shared/startPage";
import { PagePlaceholder } from "../shared/PagePlaceholder";

void startPage("main", () => <PagePlaceholder window="main" />, sessionReady);

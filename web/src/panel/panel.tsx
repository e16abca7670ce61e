import { mountPage } from "../shared/mountPage";
import { PagePlaceholder } from "../shared/PagePlaceholder";

mountPage(<PagePlaceholder window="panel" />);

import { LoaderCircle } from "lucide-react";
import { TitleBar } from "../titlebar/TitleBar";

// Shown between sign-in and the first status snapshot.
export function LoadingScreen() {
  return (
    <div className="tolvo-screen">
      <TitleBar />
      <div className="tolvo-loading" aria-busy="true">
        <LoaderCircle size={20} className="tolvo-spin" aria-label="Loading" />
      </div>
    </div>
  );
}

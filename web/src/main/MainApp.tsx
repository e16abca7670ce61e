// The main window's page: its providers, outermost first, around the router and the update card.
import { AccountProvider } from "./account/AccountProvider";
import { BootScreen } from "./boot/BootScreen";
import { UpdateBanner } from "./boot/UpdateBanner";
import { LiveFeedProvider } from "./live/LiveFeedProvider";
import { CrashBoundary } from "./shell/CrashBoundary";
import { MainRouter } from "./shell/MainRouter";
import { ToastProvider } from "./toasts/ToastProvider";

export function MainApp() {
  return (
    <CrashBoundary>
      <AccountProvider>
        <ToastProvider>
          <LiveFeedProvider>
            <BootScreen>
              <MainRouter />
              <UpdateBanner />
            </BootScreen>
          </LiveFeedProvider>
        </ToastProvider>
      </AccountProvider>
    </CrashBoundary>
  );
}

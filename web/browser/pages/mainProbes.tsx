// Probe page: pieces of the main window that the real page reaches only in rare states. "?show=crash"
// renders a component that throws inside the crash boundary; "?show=toasts" raises a stack of toasts, and
// "?show=toasts&quiet" none, leaving `window.raiseToast` to the test; "?show=alerts" shows the custom alerts
// editor.
import "../../src/styles/shared.css";
import "../../src/main/main.css";
import { useEffect } from "react";
import { CrashBoundary } from "../../src/main/shell/CrashBoundary";
import { ToastProvider, useToast } from "../../src/main/toasts/ToastProvider";
import { startPage } from "../../src/shared/startPage";
import { AlertsProbe } from "./alertsProbe";

function Broken(): never {
  throw new Error("Cannot read properties of undefined (reading 'players')");
}

// Raised once, however often a development build runs the effect.
let raised = false;

const params = new URLSearchParams(location.search);
const show = params.get("show");

function RaiseToasts() {
  const toast = useToast();
  useEffect(() => {
    Object.assign(window, { raiseToast: toast });
    if (raised || params.has("quiet")) return;
    raised = true;
    toast({ kind: "done", title: "Shift started" });
    toast({ kind: "error", title: "That setting wasn't saved", body: "Settings could not be written. (E_IO)" });
    toast({ kind: "modcall", meta: "Mod call", title: "AnaPlays needs a moderator", body: "Near the bank", source: "Main" });
    toast({ kind: "modcall", meta: "Mod call", title: "AnaPlays needs a moderator", body: "Still near the bank", source: "Main" });
  }, [toast]);
  return null;
}

void startPage("main", () =>
  show === "alerts" ? (
    <AlertsProbe />
  ) : show === "crash" ? (
    <CrashBoundary>
      <Broken />
    </CrashBoundary>
  ) : (
    <ToastProvider>
      <RaiseToasts />
    </ToastProvider>
  ),
);

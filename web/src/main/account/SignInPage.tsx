// The screen shown while nobody is signed in.
import { LoaderCircle } from "lucide-react";
import { Button } from "../../shared/controls";
import { TitleBar } from "../titlebar/TitleBar";
import { useAccount } from "./AccountProvider";
import { DiscordGlyph } from "./DiscordGlyph";

export function SignInPage() {
  const { status, error, signIn } = useAccount();
  const waiting = status === "signingIn";
  return (
    <div className="tolvo-screen">
      <TitleBar bare />
      <main className="tolvo-sign-in">
        <img className="tolvo-sign-in-icon" src="/icon.png" alt="" draggable={false} />
        <h1>Sign in to Tolvo</h1>
        {error !== null ? (
          <p className="tolvo-sign-in-error" role="alert">
            {error}
          </p>
        ) : (
          <p className="tolvo-sign-in-intro">You'll be sent to Discord in your browser, and once you've signed in it'll bring you back to Tolvo.</p>
        )}
        <Button className="tolvo-primary tolvo-sign-in-button" aria-busy={waiting} onClick={() => void signIn()}>
          {waiting ? <LoaderCircle size={16} className="tolvo-spin" aria-hidden /> : <DiscordGlyph />}
          {waiting ? "Waiting for Discord" : "Continue with Discord"}
        </Button>
      </main>
    </div>
  );
}

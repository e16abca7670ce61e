import { beforeEach, describe, expect, it } from "vitest";
import { useBrowserWorld } from "./harness/browserWorld";
import { SERVER_ID, TOKEN, sessionStorage } from "./harness/fakeWorld";
import { openPage } from "./harness/pageHarness";
import { seedPanel } from "./harness/panelWorld";
import { screenshot } from "./harness/screenshots";

describe("the mod panel against the fake service", () => {
  const world = useBrowserWorld({ reducedMotion: "reduce" });
  beforeEach(() => {
    world.fake.service.reset();
    seedPanel(world.fake);
  });

  const openPanel = async (width = 1360, height = 860) => {
    const opened = await openPage(world.browser.context, `${world.pages.origin}/index.html`, { label: "main", token: TOKEN, storage: sessionStorage() }, world.http);
    await opened.page.setViewportSize({ width, height });
    await opened.page.getByRole("heading", { name: "2 players in game" }).waitFor({ timeout: 20_000 });
    return opened.page;
  };
  const columnsSideBySide = (page: Awaited<ReturnType<typeof openPanel>>) =>
    page.evaluate(() => {
      const [first, second] = [...document.querySelectorAll(".tolvo-modpanel-column")].map((column) => column.getBoundingClientRect());
      return !!first && !!second && Math.abs(first.top - second.top) < 1 && second.left > first.left;
    });

  it("lays out three columns from 1100 px and one below, and opens the card from the list", async () => {
    const page = await openPanel();
    await page.getByText("Reckless driving").waitFor();
    await page.getByText("killed").waitFor();
    expect(await columnsSideBySide(page)).toBe(true);
    await screenshot(page, "modpanel-1360", { fullPage: false });
    await page.setViewportSize({ width: 1100, height: 860 });
    expect(await columnsSideBySide(page)).toBe(true);
    await page.setViewportSize({ width: 1099, height: 860 });
    expect(await columnsSideBySide(page)).toBe(false);
    await screenshot(page, "modpanel-narrow", { fullPage: false });
    await page.setViewportSize({ width: 1360, height: 860 });

    await page.getByRole("button", { name: /^AnaPlays Law Enforcement/ }).click();
    const card = page.getByRole("dialog", { name: "AnaPlays record" });
    await card.getByText("204, Main St").waitFor();
    await card.getByText("In River City").waitFor();
    await card.getByRole("img", { name: "AnaPlays on the map" }).waitFor();
    await screenshot(page, "modpanel-player-card", { fullPage: false });
    await page.keyboard.press("Escape");
    await card.waitFor({ state: "detached" });

    await page.getByRole("button", { name: "BoDrives" }).first().click();
    await page.getByRole("dialog", { name: "BoDrives record" }).waitFor();
    await page.close();
  });

  it("shows the players as markers in map mode", async () => {
    const page = await openPanel();
    await page.getByRole("button", { name: "Filter players" }).click();
    await page.getByRole("option", { name: "Map" }).click();
    const map = page.getByRole("group", { name: "2 players on the map" });
    await map.waitFor();
    await screenshot(page, "modpanel-map", { fullPage: false });
    await map.getByRole("button", { name: "BoDrives, Civilian" }).click();
    await page.getByRole("dialog", { name: "BoDrives record" }).getByText("Outside the Area of Play").waitFor();
    await page.close();
  });

  it("logs from the card before the in-game kick, and reports a failing kick apart without a second record", async () => {
    world.fake.service.addFailure({ path: `/v1/servers/:id/erlc/command`, times: 1, action: { kind: "error", status: 424, code: "ERLC_ERROR", detail: "The game server refused the command." } });
    const page = await openPanel();
    await page.getByRole("button", { name: /^AnaPlays Law Enforcement/ }).click();
    const card = page.getByRole("dialog", { name: "AnaPlays record" });
    await card.getByRole("button", { name: "Log Punishment" }).click();
    await card.getByRole("button", { name: "Punishment type" }).click();
    await page.getByRole("option", { name: "Kick" }).click();
    await card.getByPlaceholder("Reason").fill("Spawn killing");
    await card.getByRole("button", { name: "Log Kick" }).click();
    await page.getByText("Logged, but the in-game action failed").first().waitFor();
    await card.getByRole("button", { name: "Send the command again" }).click();
    await page.getByText("Kick logged for AnaPlays").first().waitFor();

    const creates = world.fake.service.requests({ method: "POST", path: `/v1/servers/${SERVER_ID}/punishments` });
    const commands = world.fake.service.requests({ method: "POST", path: `/v1/servers/${SERVER_ID}/erlc/command` });
    expect(creates).toHaveLength(1);
    expect(commands.map((request) => (request.json as { command: string }).command)).toEqual([":kick AnaPlays Spawn killing", ":kick AnaPlays Spawn killing"]);
    expect((creates[0]?.seq ?? 0) < (commands[0]?.seq ?? 0)).toBe(true);
    expect(commands[0]?.headers["idempotency-key"]).not.toBe(commands[1]?.headers["idempotency-key"]);
    await page.close();
  });

  it("sends each resend of a failed log with a new idempotency key", async () => {
    world.fake.service.addFailure({ method: "POST", path: `/v1/servers/:id/punishments`, times: 1, action: { kind: "error", status: 500, code: "INTERNAL", detail: "Try again." } });
    const page = await openPanel();
    await page.getByPlaceholder("Who is this for?").fill("anaplays");
    await page.getByPlaceholder("What happened?").fill("Fail RP");
    await page.getByRole("button", { name: "Log Warning" }).click();
    await page.getByText("That punishment wasn't logged").first().waitFor();
    await page.getByRole("button", { name: "Log Warning" }).click();
    await page.getByText("Warning logged for AnaPlays").first().waitFor();
    const creates = world.fake.service.requests({ method: "POST", path: `/v1/servers/${SERVER_ID}/punishments` });
    expect(creates.map((request) => request.json)).toEqual([
      { username: "AnaPlays", type: "Warning", reason: "Fail RP", robloxId: "501" },
      { username: "AnaPlays", type: "Warning", reason: "Fail RP", robloxId: "501" },
    ]);
    expect(creates[0]?.headers["idempotency-key"]).not.toBe(creates[1]?.headers["idempotency-key"]);
    await page.getByText("Fail RP").first().waitFor();
    await page.close();
  });

  it("runs each shift action with its toast", async () => {
    const page = await openPanel();
    const shiftCard = page.getByRole("region", { name: "Your Shift" });
    for (const [button, toast] of [
      ["Start Shift", "You're on duty"],
      ["Start Break", "Enjoy your break"],
      ["End Break", "Back on duty"],
      ["End Shift", "Shift ended"],
    ] as const) {
      await shiftCard.getByRole("button", { name: button }).click();
      await page.getByText(toast).first().waitFor();
    }
    await shiftCard.getByText("Off Duty").waitFor();
    await page.close();
  });

  it("offers to start the shift once the snapshot reports the game client running", async () => {
    const page = await openPanel();
    await page.evaluate(() => {
      const shell = (window as unknown as { __fakeShell: { state: { robloxRunning: boolean; settings: { behaviour: { autoShift: string } } } } }).__fakeShell;
      shell.state.settings.behaviour.autoShift = "ask";
      shell.state.robloxRunning = true;
    });
    await page.getByText("Roblox is open").waitFor({ timeout: 10_000 });
    await page.getByRole("button", { name: "Start shift", exact: true }).click();
    await page.getByText("You're on duty").first().waitFor();
    expect(world.fake.service.requests({ method: "POST", path: `/v1/servers/${SERVER_ID}/shifts` })).toHaveLength(1);
    await page.close();
  });
});

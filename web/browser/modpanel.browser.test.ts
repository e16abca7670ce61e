import type { Locator } from "playwright-core";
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

  // The card's measures: whether its form keeps its own height, and where the card and its parts stand.
  const cardMeasures = (page: Awaited<ReturnType<typeof openPanel>>) =>
    page.evaluate(() => {
      const card = document.querySelector<HTMLElement>("[role='dialog']");
      const body = card?.querySelector<HTMLElement>(".tolvo-floating-card-body");
      const form = card?.querySelector<HTMLElement>(".tolvo-player-card-form");
      const reason = form?.querySelector("textarea");
      const send = form?.querySelector("button[type='submit']");
      const avatar = card?.querySelector(".tolvo-player-card-avatar");
      if (!card || !body || !form || !reason || !send || !avatar) return null;
      const box = (element: Element) => element.getBoundingClientRect();
      return {
        formWhole: form.clientHeight >= form.scrollHeight - 1 && form.clientHeight > 0,
        reasonHeight: box(reason).height,
        sendInsideForm: box(send).bottom <= box(form).bottom + 0.5,
        bodyScrolls: body.scrollHeight > body.clientHeight,
        cardBottom: box(card).bottom,
        windowHeight: window.innerHeight,
        reasonFocused: document.activeElement === reason,
        reasonShown: box(reason).top >= box(body).top - 0.5 && box(reason).bottom <= box(body).bottom + 0.5,
        avatarRadius: parseFloat(getComputedStyle(avatar).borderTopLeftRadius) >= box(avatar).width / 2,
      };
    });
  const recordsFor = (username: string, count: number, moderator = "Kay") => {
    const server = world.fake.service.getState().servers[0];
    const now = Math.floor(Date.now() / 1000);
    for (let index = 0; index < count; index += 1) {
      server?.punishments.push({
        id: `r${index}`, username, robloxId: "501", type: "Warning", reason: `Earlier trouble ${index + 1}`, moderatorId: null, moderator,
        issuedAt: now - 7200 * (index + 1), expiresAt: null, active: true, temporary: false, liftedEarly: false,
      });
    }
  };

  it.each([700, 860, 1000])("keeps the card's form whole and scrolls the card instead, %i px high", async (height) => {
    recordsFor("AnaPlays", 3);
    const page = await openPanel(1360, height);
    await page.getByRole("button", { name: /^AnaPlays Law Enforcement/ }).click();
    const card = page.getByRole("dialog", { name: "AnaPlays record" });
    await card.getByRole("img", { name: "AnaPlays on the map" }).waitFor();
    await card.getByText("3 records").waitFor();
    await card.getByRole("button", { name: "Log Punishment" }).click();
    await page.waitForFunction(() => {
      const form = document.querySelector<HTMLElement>(".tolvo-player-card-form");
      return !!form && getComputedStyle(form).opacity === "1" && form.style.height !== "0px" && form.clientHeight >= form.scrollHeight - 1;
    });
    await page.keyboard.type("Spawn camping");
    await expect.poll(() => card.getByPlaceholder("Reason").inputValue()).toBe("Spawn camping");
    const measures = await cardMeasures(page);
    await screenshot(page, `modpanel-card-form-${height}`, { fullPage: false });
    expect(measures).toMatchObject({ formWhole: true, sendInsideForm: true, reasonFocused: true, reasonShown: true, avatarRadius: true });
    expect(measures?.reasonHeight).toBeGreaterThanOrEqual(40);
    expect(measures?.cardBottom).toBeLessThanOrEqual(height - 12 + 0.5);
    if (height === 700) expect(measures?.bodyScrolls).toBe(true);
    await page.close();
  });

  it("brings a card dragged low back inside the window when the next one is taller or grows", async () => {
    recordsFor("AnaPlays", 3);
    const page = await openPanel(1360, 860);
    const cardBottom = () => page.evaluate(() => document.querySelector("[role='dialog']")?.getBoundingClientRect().bottom ?? Infinity);
    await page.getByRole("button", { name: "BoDrives" }).first().click();
    const first = page.getByRole("dialog", { name: "BoDrives record" });
    await first.getByText("1 record").waitFor();
    const head = await first.locator(".tolvo-floating-card-head").boundingBox();
    if (!head) throw new Error("the card has no header");
    await page.mouse.move(head.x + 80, head.y + 18);
    await page.mouse.down();
    await page.mouse.move(head.x + 80, head.y + 900, { steps: 8 });
    await page.mouse.up();
    await first.getByRole("button", { name: "Close" }).click();
    await first.waitFor({ state: "detached" });

    await page.getByRole("button", { name: /^AnaPlays Law Enforcement/ }).click();
    const card = page.getByRole("dialog", { name: "AnaPlays record" });
    await card.getByText("3 records").waitFor();
    await expect.poll(cardBottom).toBeLessThanOrEqual(860 - 12 + 0.5);
    await card.getByRole("button", { name: "Log Punishment" }).click();
    await card.getByRole("button", { name: "Log Warning" }).waitFor();
    await expect.poll(cardBottom).toBeLessThanOrEqual(860 - 12 + 0.5);
    await screenshot(page, "modpanel-card-dragged-low", { fullPage: false });
    await page.close();
  });

  it("scrolls the card's records only downwards, cutting a long unbroken moderator name", async () => {
    recordsFor("AnaPlays", 1, "M".repeat(100));
    const page = await openPanel();
    await page.getByRole("button", { name: /^AnaPlays Law Enforcement/ }).click();
    const card = page.getByRole("dialog", { name: "AnaPlays record" });
    await card.getByText("1 record").waitFor();
    const widths = await card.evaluate((dialog) =>
      [dialog, ...dialog.querySelectorAll(".tolvo-floating-card-body")].map((box) => ({ scroll: box.scrollWidth, client: box.clientWidth })),
    );
    await screenshot(page, "modpanel-card-long-moderator", { fullPage: false });
    expect(widths).toHaveLength(2);
    for (const { scroll, client } of widths) expect(scroll).toBe(client);
    await page.close();
  });

  it("starts every line of a long player name at the line's start, in a feed line and in a record's User field", async () => {
    const longName = `Ana${"W".repeat(57)}`;
    const server = world.fake.service.getState().servers[0];
    if (!server?.erlc) throw new Error("no game server");
    server.erlc.killLogs = [{ at: Math.floor(Date.now() / 1000) - 60, killer: { id: 503, username: longName }, killed: { id: 502, username: "BoDrives" } }];
    recordsFor(longName, 1);
    const page = await openPanel();
    // Where each line of the name starts, from its button's left edge.
    const lineStarts = (button: Locator) =>
      button.evaluate((element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        const left = element.getBoundingClientRect().left;
        return [...range.getClientRects()].map((line) => Math.round(line.left - left));
      });
    const inFeed = page.locator(".tolvo-feed-list").getByRole("button", { name: longName });
    const inRecord = page.locator(".tolvo-log-terms").getByRole("button", { name: longName });
    await inFeed.waitFor();
    await inRecord.waitFor();
    await page.locator(".tolvo-boot-cover").waitFor({ state: "detached" });
    await screenshot(page, "modpanel-long-names", { fullPage: false });
    for (const name of [inFeed, inRecord]) {
      const starts = await lineStarts(name);
      expect(starts.length).toBeGreaterThan(1);
      expect(starts).toEqual(starts.map(() => 0));
    }
    await page.close();
  });

  it("shows feed entries with partial player references as the service sends them", async () => {
    const erlc = world.fake.service.getState().servers[0]?.erlc;
    if (!erlc) throw new Error("no game server");
    const now = Math.floor(Date.now() / 1000);
    erlc.joinLogs = [{ at: now - 30, player: { id: 4242 }, joined: true }, { at: now - 40, player: null, joined: false }];
    erlc.commandLogs = [{ at: now - 50, player: { username: "Remote Server" }, command: ":m Restart soon" }];
    erlc.modCalls = [{ at: now - 60, caller: { id: 502, username: "BoDrives" } }];
    const page = await openPanel();
    await page.getByText("Player 4242").waitFor();
    await expect
      .poll(() => page.locator(".tolvo-feed-text").allTextContents())
      .toEqual([
        "Player 4242 joined the server",
        "Server left the server",
        "Server ran the command :m Restart soon",
        "BoDrives called a moderator",
        "AnaPlays killed BoDrives",
      ]);
    await screenshot(page, "modpanel-feed-partial-references", { fullPage: false });
    await page.close();
  });

  // The roster of a big server: the two seeded players and 2,000 more, listed after them.
  const bigRoster = () => {
    const erlc = world.fake.service.getState().servers[0]?.erlc;
    if (!erlc) throw new Error("no game server");
    for (let index = 0; index < 2000; index += 1) {
      erlc.players.push({ id: 10_000 + index, username: `Player${String(index).padStart(4, "0")}`, team: "Civilian", callsign: null, permission: "Normal", staff: false });
    }
  };
  // The player list as the user sees it: the drawn rows, the names in the scrolling box's view, and whether
  // rows cover the view wherever the list is in it.
  const playerListView = (page: Awaited<ReturnType<typeof openPanel>>) =>
    page.evaluate(async () => {
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const list = document.querySelector<HTMLElement>("[data-test='player-list']");
      let box = list?.parentElement ?? null;
      while (box && !/auto|scroll/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
      if (!list || !box) return null;
      const view = box.getBoundingClientRect();
      const listBox = list.getBoundingClientRect();
      const rows = [...list.querySelectorAll<HTMLElement>(":scope > li")];
      const inView = rows.filter((row) => row.getBoundingClientRect().bottom > view.top && row.getBoundingClientRect().top < view.bottom);
      // The rows in view leave no gap wider than the list's own between rows, nor at the view's ends.
      const shown = { top: Math.max(view.top, listBox.top), bottom: Math.min(view.bottom, listBox.bottom) };
      const edges = inView.map((row) => row.getBoundingClientRect());
      const gaps = edges.slice(1).map((edge, index) => edge.top - edges[index]!.bottom);
      const covered =
        shown.bottom <= shown.top ||
        (edges.length > 0 && edges[0]!.top <= shown.top + 4 && edges.at(-1)!.bottom >= shown.bottom - 4 && gaps.every((gap) => gap < 4));
      return {
        drawn: rows.length,
        names: inView.map((row) => row.querySelector("[data-test='player-name']")?.textContent ?? ""),
        covered,
        listHeight: listBox.height,
        scrollTop: box.scrollTop,
        bottom: box.scrollHeight - box.clientHeight,
      };
    });
  const scrollList = (page: Awaited<ReturnType<typeof openPanel>>, to: "middle" | "bottom" | "top") =>
    page.evaluate((where) => {
      let box = document.querySelector("[data-test='player-list']")?.parentElement ?? null;
      while (box && !/auto|scroll/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
      if (!box) throw new Error("the player list does not scroll");
      const list = box.querySelector<HTMLElement>("[data-test='player-list']")!;
      const listTop = list.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
      box.scrollTop = where === "top" ? 0 : where === "bottom" ? box.scrollHeight : listTop + list.offsetHeight / 2;
    }, to);

  it.each([700, 1000])("draws a 2,000-player roster around the view only, %i px high", async (height) => {
    bigRoster();
    const opened = await openPage(world.browser.context, `${world.pages.origin}/index.html`, { label: "main", token: TOKEN, storage: sessionStorage() }, world.http);
    const page = opened.page;
    await page.setViewportSize({ width: 1360, height });
    await page.getByRole("heading", { name: "2002 players in game" }).waitFor({ timeout: 20_000 });
    await page.locator(".tolvo-boot-cover").waitFor({ state: "detached" });
    const [rowHeight, gap] = await page
      .locator("[data-test='player-list'] > li")
      .first()
      .evaluate((row) => [row.getBoundingClientRect().height, parseFloat(getComputedStyle(row.parentElement!).rowGap)]);

    let view = await playerListView(page);
    expect(view).toMatchObject({ covered: true });
    expect(view?.drawn).toBeLessThan(100);
    expect(view?.names.slice(0, 2)).toEqual(["BoDrives", "AnaPlays"]);
    const wholeHeight = view?.listHeight ?? 0;
    expect(wholeHeight).toBeCloseTo(2002 * rowHeight! + 2001 * gap!, 0);

    for (const width of [1360, 760]) {
      await page.setViewportSize({ width, height });
      await scrollList(page, "middle");
      view = await playerListView(page);
      expect(view).toMatchObject({ covered: true, listHeight: wholeHeight });
      expect(view?.drawn).toBeLessThan(100);
      expect(view?.names).toContain("Player1000");
      await screenshot(page, `modpanel-roster-middle-${width}x${height}`, { fullPage: false });

      await scrollList(page, "bottom");
      view = await playerListView(page);
      expect(view?.scrollTop).toBeGreaterThanOrEqual((view?.bottom ?? 0) - 1);
      expect(view?.drawn).toBeLessThan(100);
      if (width === 1360) expect(view).toMatchObject({ covered: true, names: expect.arrayContaining(["Player1999"]) });
      else expect(await page.locator("[data-test='player-list'] > li").last().textContent()).toContain("Player1999");
      await scrollList(page, "top");
    }

    await page.setViewportSize({ width: 1360, height });
    await page.getByRole("searchbox", { name: "Search players", exact: true }).fill("player1888");
    await page.getByRole("heading", { name: "2002 players in game" }).waitFor();
    await expect.poll(() => page.locator("[data-test='player-name']").allTextContents()).toEqual(["Player1888"]);
    await page.getByRole("searchbox", { name: "Search players", exact: true }).fill("");
    await page.getByRole("button", { name: /^Player0000/ }).waitFor();
    await page.close();
  });

  it("moves the focus with Tab down a 2,000-player roster, and keeps the focused row while the list scrolls away", async () => {
    bigRoster();
    const page = await openPage(world.browser.context, `${world.pages.origin}/index.html`, { label: "main", token: TOKEN, storage: sessionStorage() }, world.http).then((opened) => opened.page);
    await page.setViewportSize({ width: 1360, height: 700 });
    await page.getByRole("heading", { name: "2002 players in game" }).waitFor({ timeout: 20_000 });
    await page.locator(".tolvo-boot-cover").waitFor({ state: "detached" });
    const focusedName = () => page.evaluate(() => document.activeElement?.querySelector("[data-test='player-name']")?.textContent ?? null);
    await page.getByRole("button", { name: /^Player0000/ }).focus();
    for (let step = 1; step <= 40; step += 1) await page.keyboard.press("Tab");
    expect(await focusedName()).toBe("Player0040");
    const focusedRow = page.locator("[data-test='player-list'] > li:focus-within");
    expect(await focusedRow.getAttribute("aria-posinset")).toBe("43");
    expect(await focusedRow.getAttribute("aria-setsize")).toBe("2002");

    await scrollList(page, "bottom");
    const view = await playerListView(page);
    expect(view?.names).toContain("Player1999");
    expect(await focusedName()).toBe("Player0040");
    await page.keyboard.press("Shift+Tab");
    expect(await focusedName()).toBe("Player0039");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    expect(await focusedName()).toBe("Player0041");
    expect((await playerListView(page))?.names).toContain("Player0041");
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

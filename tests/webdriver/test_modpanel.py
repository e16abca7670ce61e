"""The mod panel in the real program against the fake service: players, the game feed and the logs of a
server with a game in progress, a punishment logged from the form (and again after a refused send), the
layout at a wide and a narrow window, the map mode and the player card, the card's punishment form at low
windows, and feed entries whose player references the service left partly out."""

import copy

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from main_window import (  # noqa: F401 (fixtures)
    SECOND_SERVER_ID, fake, left_as_found, now_seconds, signed_in_on_second_server, press, shown_texts,
    screenshot, settled, text_of, with_second_server)

pytestmark = pytest.mark.usefixtures("with_second_server", "left_as_found")

PUNISHMENTS = f"/v1/servers/{SECOND_SERVER_ID}/punishments"
WINDOW_HEIGHT = 870


def columns_side_by_side(driver):
    return driver.execute_script(
        "const [a, b] = [...document.querySelectorAll(\"[data-test='modpanel-column']\")].map((c) => c.getBoundingClientRect());"
        "return !!a && !!b && Math.abs(a.top - b.top) < 1 && b.left > a.left;")


def page_width(driver):
    return driver.execute_script("return document.documentElement.clientWidth;")


def resize(app, width, height=WINDOW_HEIGHT):
    app.driver.set_window_size(width, height)
    app.wait_for(lambda: abs(page_width(app.driver) - width) <= 16, 30, f"the window never became {width} px wide")
    app.wait_for(lambda: abs(app.driver.execute_script("return window.innerHeight;") - height) <= 40, 30,
                 f"the window never became {height} px high")


def section(driver, title):
    for found in driver.find_elements("css selector", "section"):
        if shown_texts(found, "h2")[:1] == [title]:
            return found
    return None


def field(driver, placeholder):
    return driver.find_element("css selector", f"[placeholder='{placeholder}']")


def toast_titles(driver):
    return shown_texts(driver, "[data-test='toast-region'] [data-test='toast-title']")


@pytest.fixture(scope="module")
def panel(app, fake):
    signed_in_on_second_server(app, fake)
    yield app
    app.switch_to("main")
    resize(app, 1360)


def test_players_feed_and_logs_of_the_server(panel):
    driver = panel.driver
    assert shown_texts(driver, "[data-test='player-list'] [data-test='player-name']") == ["RiverRat", "StaffMember", "Builderman"]
    assert "River City RP, 1 in queue" in shown_texts(driver, "[data-test='section-sub']")
    feed = panel.wait_for(lambda: shown_texts(driver, "[data-test='feed-text']"), 30, "the feed never showed")
    assert any("Builderman" in row and "RiverRat" in row for row in feed), feed
    panel.wait_for(lambda: "Reckless driving" in section(driver, "Punishment Logs").get_attribute("textContent"), 30,
                   "the earlier punishment never showed")
    panel.wait_for(lambda: "Kay" in section(driver, "On Duty").get_attribute("textContent"), 30,
                   "the moderator on duty never showed")
    # The punishment list keeps its own spacing, though the Logs page has a list of its own.
    assert driver.execute_script(
        "return getComputedStyle(document.querySelector(\"[data-test='punishment-list']\")).rowGap;") == "10px"

    resize(panel, 1360)
    assert columns_side_by_side(driver)
    screenshot(panel, "modpanel-1360")
    resize(panel, 1060)
    panel.wait_for(lambda: not columns_side_by_side(driver), 30, "the columns never stacked below 1100 px")
    screenshot(panel, "modpanel-narrow")
    resize(panel, 1360)
    panel.wait_for(lambda: columns_side_by_side(driver), 30, "the columns never stood side by side again")


def test_a_punishment_logged_from_the_form_shows_in_the_list_and_at_the_service(panel, fake):
    driver = panel.driver
    refusal = fake.add_failure({"host": "api", "method": "POST", "path": PUNISHMENTS, "times": 1,
                                "action": {"kind": "error", "status": 503, "code": "UNAVAILABLE", "detail": "Try later."}})
    try:
        # Typed in another letter case than the roster's: sent as the roster spells it, with the player's id.
        field(driver, "Who is this for?").send_keys("builderman")
        field(driver, "What happened?").send_keys("Failure to roleplay")
        field(driver, "Link to a clip or screenshot (optional)").send_keys("https://clips.example/42")
        press(panel, "Log Warning")
        panel.wait_for(lambda: "That punishment wasn't logged" in toast_titles(driver), 30, "no toast for the refusal")
        # Nothing is lost: the moderator sends the same again.
        assert field(driver, "What happened?").get_attribute("value") == "Failure to roleplay"
        press(panel, "Log Warning")
    finally:
        fake.remove_failure(refusal)
    panel.wait_for(lambda: "Warning logged for Builderman" in toast_titles(driver), 30, "no toast for the log")
    press(panel, "Start Shift")
    panel.wait_for(lambda: "You're on duty" in toast_titles(driver), 30, "no toast for the shift")
    # The pointer over the stack spreads it out and holds the toasts.
    ActionChains(driver).move_to_element(driver.find_element("css selector", "[data-test='toast-region']")).perform()
    panel.wait_for(lambda: shown_texts(driver, "[data-test='toast-summary'] span") == ["3 notifications"], 30,
                   "the stack never spread out")
    settled(panel, "[data-test='toast-summary']")
    screenshot(panel, "main-toasts")
    ActionChains(driver).move_to_element(driver.find_element("css selector", "[data-test='duty-status']")).perform()

    logs = section(driver, "Punishment Logs")
    panel.wait_for(lambda: "Failure to roleplay" in logs.get_attribute("textContent"), 30, "the new log never showed")
    assert text_of(logs).index("Failure to roleplay") < text_of(logs).index("Reckless driving")
    assert field(driver, "What happened?").get_attribute("value") == ""

    posted = fake.requests(host="api", method="POST", path=PUNISHMENTS)
    assert [entry["json"] for entry in posted] == [{
        "username": "Builderman", "type": "Warning", "reason": "Failure to roleplay", "robloxId": "501",
        "proof": "https://clips.example/42"}] * 2
    keys = [entry["headers"]["idempotency-key"] for entry in posted]
    assert len(set(keys)) == 2, "a resend reused the idempotency key"
    stored = [record for record in fake.state()["servers"] if record["id"] == SECOND_SERVER_ID][0]["punishments"]
    assert [record["reason"] for record in stored].count("Failure to roleplay") == 1


def test_map_mode_and_the_player_card(panel):
    driver = panel.driver
    press(panel, "Filter players")
    press(panel, "Map")
    group = panel.wait_for(lambda: driver.find_elements("css selector", "[role='group'][aria-label='3 players on the map']"),
                           30, "the map never showed the players")[0]
    panel.wait_for(lambda: not driver.find_elements("css selector", "[role='listbox']"), 30, "the filter's list stayed open")
    markers = [marker.get_attribute("aria-label") for marker in group.find_elements("css selector", "[role='button']")]
    assert sorted(markers) == ["Builderman, Law Enforcement (P) - 1A-12", "RiverRat, Civilian",
                               "StaffMember, Law Enforcement (S) - S-4"]
    screenshot(panel, "modpanel-map")

    # WebKit's driver will not click an SVG element itself, and a pointer sent to the marker's place was lost
    # now and then under load; a marker is a button, so it is taken the keyboard's way, focused and Enter.
    marker = group.find_element("css selector", "[role='button'][aria-label='RiverRat, Civilian']")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center', behavior: 'instant'}); arguments[0].focus();",
                          marker)
    panel.wait_for(lambda: driver.execute_script("return document.activeElement === arguments[0];", marker),
                   30, "the marker never took the focus")
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    card = panel.wait_for(lambda: driver.find_elements("css selector", "[role='dialog'][aria-label='RiverRat record']"),
                          30, "no card for the marker")[0]
    panel.wait_for(lambda: "Outside the Area of Play" in card.get_attribute("textContent"), 30, "no zone on the card")
    settled(panel, "[role='dialog']")
    press(panel, "Close", within=card)
    panel.wait_for(lambda: not driver.find_elements("css selector", "[role='dialog']"), 30, "the card stayed")

    press(panel, "Filter players")
    press(panel, "Everyone")
    row = panel.wait_for(lambda: [r for r in driver.find_elements("css selector", "[data-test='player-list'] button")
                                  if "Builderman" in text_of(r)], 30, "the list never came back")[0]
    row.click()
    card = panel.wait_for(lambda: driver.find_elements("css selector", "[role='dialog'][aria-label='Builderman record']"),
                          30, "no card for the row")[0]
    for expected in ("204, Main St", "In River City"):
        panel.wait_for(lambda: expected in card.get_attribute("textContent"), 30, f"the card never showed {expected}")
    assert card.find_elements("css selector", "[role='img'][aria-label='Builderman on the map']")
    panel.wait_for(lambda: "Loading records" not in card.get_attribute("textContent"), 30, "the records never loaded")
    settled(panel, "[role='dialog']")
    screenshot(panel, "modpanel-player-card")
    press(panel, "Close", within=card)


def patch_second_server(fake, change):
    """Applies `change` to the fake's second server, keeping the rest of the state; gives the server before."""
    servers = fake.state()["servers"]
    before = copy.deepcopy([server for server in servers if server["id"] == SECOND_SERVER_ID][0])
    for server in servers:
        if server["id"] == SECOND_SERVER_ID:
            change(server)
    fake.patch_state({"servers": servers})
    return before


def refresh_snapshot(fake):
    """A live event that no alert reads: the panel fetches the snapshot again 1.5 s later."""
    fake.request("POST", f"servers/{SECOND_SERVER_ID}/events", {"event": "update", "data": {}})


def put_back_logs(fake, before):
    def restore(server):
        server["erlc"] = before["erlc"]
    patch_second_server(fake, restore)


def card_form_measures(driver):
    return driver.execute_script(
        "const card = document.querySelector(\"[role='dialog']\");"
        "const body = card && card.querySelector(\"[data-test='card-body']\");"
        "const form = card && card.querySelector(\"[data-test='punishment-form']\");"
        "const reason = form && form.querySelector('textarea');"
        "const send = form && form.querySelector(\"button[type='submit']\");"
        "if (!body || !reason || !send) return null;"
        "const box = (e) => e.getBoundingClientRect();"
        "return {formHeight: form.clientHeight, formNatural: form.scrollHeight, reasonHeight: box(reason).height,"
        "  sendInside: box(send).bottom <= box(form).bottom + 0.5, bodyScrolls: body.scrollHeight > body.clientHeight,"
        "  cardBottom: box(card).bottom, windowHeight: window.innerHeight, focused: document.activeElement === reason,"
        "  reasonShown: box(reason).top >= box(body).top - 0.5 && box(reason).bottom <= box(body).bottom + 0.5,"
        "  avatarRound: parseFloat(getComputedStyle(card.querySelector(\"[data-test='avatar-tile']\")).borderTopLeftRadius)"
        "    >= box(card.querySelector(\"[data-test='avatar-tile']\")).width / 2};")


def form_settled(driver):
    measures = card_form_measures(driver)
    return measures if measures and measures["formHeight"] > 0 and measures["formHeight"] >= measures["formNatural"] - 1 \
        and driver.execute_script("return getComputedStyle(document.querySelector(\"[data-test='punishment-form']\")).opacity === '1';") \
        else None


@pytest.mark.parametrize("height", [700, 860, 1000])
def test_the_card_keeps_its_punishment_form_whole_and_scrolls_instead(panel, fake, height):
    driver = panel.driver
    now = now_seconds()

    def three_records(server):
        server["punishments"] = [record for record in server["punishments"] if record["username"] != "Builderman"] + [{
            "id": f"card-{index}", "username": "Builderman", "robloxId": "501", "type": "Warning",
            "reason": f"Earlier trouble {index}", "moderatorId": None, "moderator": "Kay", "issuedAt": now - 7200 * index,
            "expiresAt": None, "active": True, "temporary": False, "liftedEarly": False} for index in (1, 2, 3)]
    before = patch_second_server(fake, three_records)
    closed = False
    try:
        resize(panel, 1360, height)
        # A card closed just before may still be leaving.
        panel.wait_for(lambda: not driver.find_elements("css selector", "[role='dialog']"), 30, "an earlier card stayed")
        row = panel.wait_for(lambda: [r for r in driver.find_elements("css selector", "[data-test='player-list'] button")
                                      if "Builderman" in text_of(r)], 30, "no row for Builderman")[0]
        row.click()
        dialog = "[role='dialog'][aria-label='Builderman record']"
        panel.wait_for(lambda: any("3 records" in text for text in shown_texts(driver, dialog)), 30,
                       "the card never showed the three records")
        card = driver.find_element("css selector", dialog)
        assert card.find_elements("css selector", "[role='img'][aria-label='Builderman on the map']")
        settled(panel, "[role='dialog']")
        press(panel, "Log Punishment", within=card)
        panel.wait_for(lambda: form_settled(driver), 30, "the form never opened to its own height")
        ActionChains(driver).send_keys("Spawn camping").perform()
        panel.wait_for(lambda: field(driver, "Reason").get_attribute("value") == "Spawn camping", 30,
                       "the typed reason never reached the reason field")
        measures = card_form_measures(driver)
        screenshot(panel, f"modpanel-card-form-{height}")
        assert measures["focused"] and measures["reasonShown"] and measures["sendInside"] and measures["avatarRound"], measures
        assert measures["reasonHeight"] >= 40, measures
        assert measures["cardBottom"] <= measures["windowHeight"] - 12 + 0.5, measures
        if height == 700:
            assert measures["bodyScrolls"], measures
        press(panel, "Close", within=card)
        closed = True
    finally:
        # Closed here too, so that one height's failure leaves the next height its own card.
        if not closed:
            ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        panel.wait_for(lambda: not driver.find_elements("css selector", "[role='dialog']"), 30, "the card stayed")

        def restore(server):
            server["punishments"] = before["punishments"]
        patch_second_server(fake, restore)
        resize(panel, 1360)


@pytest.mark.parametrize("height", [700, WINDOW_HEIGHT])
def test_feed_entries_with_partial_player_references_show(panel, fake, height):
    driver = panel.driver
    now = now_seconds()

    def partial_logs(server):
        server["erlc"]["joinLogs"] = [{"at": now - 30, "player": {"id": 4242}, "joined": True},
                                      {"at": now - 40, "player": None, "joined": False}]
        server["erlc"]["commandLogs"] = [{"at": now - 50, "player": {"username": "Remote Server"},
                                          "command": ":m Restart soon"}]
        server["erlc"]["modCalls"] = [{"at": now - 60, "caller": {"id": 777, "username": "RiverRat"}}]
        server["erlc"]["killLogs"] = [{"at": now - 70, "killer": {"id": 501, "username": "Builderman"},
                                       "killed": {"id": 777, "username": "RiverRat"}},
                                      {"at": now - 80, "killer": "Builderman", "killed": None}]
    before = patch_second_server(fake, partial_logs)
    try:
        resize(panel, 1360, height)
        refresh_snapshot(fake)
        expected = ["Player 4242 joined the server", "Server left the server", "Server ran the command :m Restart soon",
                    "RiverRat called a moderator", "Builderman killed RiverRat"]
        panel.wait_for(lambda: shown_texts(driver, "[data-test='feed-text']") == expected, 30,
                       f"the feed never showed {expected}")
        # Read in one step each: a snapshot poll may redraw the rows meanwhile.
        buttons = shown_texts(driver, "[data-test='feed-text'] button")
        assert buttons == ["RiverRat", "Builderman", "RiverRat"], buttons
        driver.execute_script(
            "document.querySelector(\"[data-test='feed-list']\").scrollIntoView({block: 'end', behavior: 'instant'});")
        screenshot(panel, f"modpanel-feed-partial-references-{height}")
    finally:
        put_back_logs(fake, before)
        refresh_snapshot(fake)
        resize(panel, 1360)

"""The pages' own images in the real program: the players' headshots, the moderator's Discord avatar and the
game map load from the fake's image hosts through the program's web views, below the pages (their addresses
and content policy are the shipped ones), and are drawn."""

import pytest

from main_window import (  # noqa: F401 (fixtures)
    USER_ID, fake, left_as_found, press, screenshot, settled, signed_in_on_second_server, with_second_server)

pytestmark = pytest.mark.usefixtures("with_second_server", "left_as_found")

AVATAR_HASH = "a1b2c3d4"
# The player list's map, named by the count of its markers.
PLAYER_MAP = "[role='group'][aria-label$=' players on the map']"


def drawn(driver, selector):
    """The natural width of every <img> matching `selector` once it has finished loading (0: broken), or None
    while one is still loading or none matches."""
    return driver.execute_script(
        "const images = [...document.querySelectorAll(arguments[0])];"
        "if (images.length === 0 || images.some((i) => !i.complete)) return null;"
        "return images.map((i) => i.naturalWidth);", selector)


def map_picture_width(driver):
    """The natural width of the map's picture, decoded from the address the map's SVG image draws (0 when it
    does not decode), or None before the map has one."""
    return driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "const image = document.querySelector(arguments[0]);"
        "if (!image) return done(null);"
        "const picture = new Image();"
        "picture.onload = () => done(picture.naturalWidth);"
        "picture.onerror = () => done(0);"
        "picture.src = image.href.baseVal;", f"{PLAYER_MAP} svg image")


@pytest.fixture(scope="module")
def with_avatar(app, fake):
    """The signed-in user has a Discord avatar while this file runs."""
    users = fake.state()["users"]
    fake.patch_state({"users": [{**user, "avatar": AVATAR_HASH} if user["id"] == USER_ID else user for user in users]})
    yield
    fake.patch_state({"users": users})


def test_headshots_an_avatar_and_the_map_are_drawn(app, fake, with_avatar):
    driver = app.driver
    signed_in_on_second_server(app, fake)

    account = app.wait_for(lambda: drawn(driver, "button[aria-label='Account'] img"), 30, "the account avatar never loaded")
    assert account[0] > 0, "the account avatar is broken"
    # RiverRat has no Roblox account at the fake, so shows initials; the other two have headshots.
    headshots = app.wait_for(lambda: (widths := drawn(driver, "[data-test='player-list'] img")) and len(widths) == 2 and widths,
                             30, "the players' headshots never loaded")
    assert all(width > 0 for width in headshots), headshots
    assert fake.requests(host="discordCdn", path=f"/avatars/{USER_ID}/{AVATAR_HASH}.png")
    assert fake.requests(host="robloxCdn")
    screenshot(app, "images-players")

    press(app, "Filter players")
    press(app, "Map")
    width = app.wait_for(lambda: map_picture_width(driver), 30, "the map's picture never loaded")
    assert width > 0
    assert fake.requests(host="web", path="/_next/image")
    settled(app, PLAYER_MAP)
    screenshot(app, "images-map")
    press(app, "Filter players")
    press(app, "Everyone")

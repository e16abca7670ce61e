"""Fixtures of the WebDriver suite: one world and one program session for the whole run (starting them
takes seconds), each flow switching to the window it needs. TOLVO_BUILD names the test build's tree."""

import os

import pytest

from tolvo_webdriver import App, World


@pytest.fixture(scope="session")
def world():
    build = os.environ.get("TOLVO_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build", "release"))
    host = os.path.join(build, "tests", "webdriver", "webdriver_world_host")
    if not os.access(host, os.X_OK):
        pytest.skip(f"the world host is not built: {host}")
    started = World(host)
    if started.skip_reason:
        pytest.skip(started.skip_reason)
    yield started
    started.close()


@pytest.fixture(scope="session")
def app(world):
    os.makedirs(world.artifacts, exist_ok=True)
    session = App(world, os.path.join(world.artifacts, "WebKitWebDriver.log"))
    yield session
    session.quit()


@pytest.fixture(scope="session")
def signed_in(app):
    """The program signed in to the fake service, watching the test server, with the game in front."""
    app.world.request("prepare")
    return app


@pytest.fixture
def main(app):
    """The main window, current."""
    app.switch_to("main")
    return app

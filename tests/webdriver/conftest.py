"""Fixtures of the WebDriver suite: one world and one program session for the whole run (starting them
takes seconds), each flow switching to the window it needs. TOLVO_BUILD names the test build's tree."""

import os

import pytest

from tolvo_webdriver import App, World


def start_world(environment=None):
    """A world of its own; `environment` (this process's by default) is the host's."""
    build = os.environ.get("TOLVO_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build", "test"))
    host = os.path.join(build, "tests", "webdriver", "webdriver_world_host")
    if not os.access(host, os.X_OK):
        pytest.skip(f"the world host is not built: {host}")
    started = World(host, environment)
    if started.skip_reason:
        pytest.skip(started.skip_reason)
    return started


def start_app(world, log_name):
    os.makedirs(world.artifacts, exist_ok=True)
    session = App(world, os.path.join(world.artifacts, log_name))
    try:
        session.wait_until_ready()
    except Exception:
        session.quit()
        raise
    return session


@pytest.fixture(scope="session")
def world():
    started = start_world()
    yield started
    started.close()


@pytest.fixture(scope="session")
def app(world):
    session = start_app(world, "WebKitWebDriver.log")
    yield session
    session.quit()


@pytest.fixture(scope="module")
def own_app():
    """A program in a world of its own, for flows that end the program (the shared one runs on)."""
    own_world = start_world()
    try:
        session = start_app(own_world, "WebKitWebDriver-own.log")
        yield session
        session.quit()
    finally:
        own_world.close()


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

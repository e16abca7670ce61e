"""The program users run cannot be driven: WebKitWebDriver gets no session from a shipped build, even when
asked with --automation (the test build answers the same request in seconds)."""

import os
import tempfile

import pytest
from selenium.common.exceptions import WebDriverException
from urllib3.exceptions import ReadTimeoutError

from tolvo_webdriver import App


def test_a_shipped_build_refuses_automation(world):
    shipped = os.environ.get("TOLVO_SHIPPED_PROGRAM")
    if not shipped:
        pytest.skip("no shipped build (a build tree without test hooks) here")
    with tempfile.TemporaryDirectory() as home:
        # A home of its own, so that the program does not hand its launch to the test build's instance.
        environment = dict(world.environment, HOME=home, XDG_RUNTIME_DIR=home, XDG_DATA_HOME=home + "/data",
                           XDG_STATE_HOME=home + "/state", XDG_CONFIG_HOME=home + "/config",
                           XDG_CACHE_HOME=home + "/cache")
        try:
            # Any browser name, so that only automation itself can be refused.
            session = App(world, os.path.join(world.artifacts, "WebKitWebDriver-shipped.log"), shipped, environment,
                          browser_name=None, session_seconds=30)
        except (WebDriverException, ReadTimeoutError):
            return  # the program never answers the driver's request for a session
        session.quit()
        pytest.fail("WebKitWebDriver got a session from the shipped program")

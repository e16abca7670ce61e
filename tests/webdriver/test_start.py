"""Start: the main window shows the main page from the app origin, and its bridge answers; a world takes its
artifacts folder from the environment, so runs side by side keep their screenshots apart."""

import os

from conftest import start_world

APP_ORIGIN = "tolvo-app://localhost"


def test_main_window_shows_the_main_page_and_its_bridge_answers(main):
    driver = main.driver
    assert driver.current_url == APP_ORIGIN + "/index.html"
    assert driver.title == "Tolvo Dunmo"
    # Signed out, the page asks for a sign-in; signed in (the world stores a token), it lists the servers.
    headings = main.wait_for(lambda: [h.get_attribute("textContent") for h in driver.find_elements("css selector", "h1")
                                      if h.get_attribute("textContent") in ("Sign in to Tolvo", "Your Servers")], 30,
                             "the main page never drew")
    assert headings

    snapshot = main.invoke("snapshot")
    assert snapshot["ok"], snapshot
    assert snapshot["value"]["settings"]["behaviour"]["captureEnabled"] in (True, False)
    main.screenshot("main")


def test_a_world_takes_its_artifacts_folder_from_the_environment(tmp_path):
    world = start_world({**os.environ, "TOLVO_TEST_ARTIFACTS": str(tmp_path)})
    try:
        assert world.artifacts == str(tmp_path)
    finally:
        world.close()

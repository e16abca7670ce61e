"""Start: the main window shows the main page from the app origin, and its bridge answers."""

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

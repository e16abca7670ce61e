"""Start: the main window shows the main page from the app origin, and its bridge answers."""

APP_ORIGIN = "tolvo-app://localhost"


def test_main_window_shows_the_main_page_and_its_bridge_answers(main):
    driver = main.driver
    assert driver.current_url == APP_ORIGIN + "/index.html"
    assert driver.title == "Tolvo Dunmo"
    placeholder = main.wait_for(lambda: driver.find_elements("css selector", "main[data-window='main']"), 30,
                                "the main page never drew")
    assert placeholder[0].find_element("css selector", "h1").text == "Tolvo Dunmo"
    assert placeholder[0].find_element("css selector", "p").text == "main"

    snapshot = main.invoke("snapshot")
    assert snapshot["ok"], snapshot
    assert snapshot["value"]["settings"]["behaviour"]["captureEnabled"] in (True, False)
    main.screenshot("main")

"""The overlay window after a capture over the test game: its page shows and holds the reading."""


def test_overlay_shows_the_capture_over_the_game(signed_in):
    app = signed_in
    app.world.request("capture", name="Builderman")
    app.wait_for(lambda: app.control({"op": "window", "window": "overlay"}).get("visible"), 90,
                 "the overlay never showed")

    driver = app.switch_to("overlay")
    assert driver.current_url == "tolvo-app://localhost/overlay.html"
    placeholder = app.wait_for(lambda: driver.find_elements("css selector", "main[data-window='overlay']"), 30,
                               "the overlay page never drew")
    assert placeholder[0].find_element("css selector", "p").text == "overlay"

    def done():
        state = app.invoke("overlay_state")
        assert state["ok"], state
        return state["value"] if state["value"] and state["value"].get("stage") == "done" else None

    state = app.wait_for(done, 90, "the overlay's state never reached done")
    assert state["candidate"]["username"] == "Builderman"
    app.screenshot("overlay")

"""Automation-driven windows keep the program's one website data store: what main stores, overlay reads
(another web process may see it a moment later)."""


def test_local_storage_is_shared_by_the_windows(app):
    driver = app.switch_to("main")
    driver.execute_script("localStorage.setItem('webdriver-probe', 'from main');")
    try:
        driver = app.switch_to("overlay")
        app.wait_for(lambda: driver.execute_script("return localStorage.getItem('webdriver-probe');") == "from main",
                     10, "overlay never saw main's local storage")
    finally:
        app.switch_to("main").execute_script("localStorage.removeItem('webdriver-probe');")

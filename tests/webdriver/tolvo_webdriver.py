"""The real program under WebKitWebDriver, in the end-to-end world of the C++ tests.

`World` runs the world host (tests/webdriver/world_host.cpp): a private X server with openbox, a private
session bus and keyring, the fake service and Roblox APIs, the test game and a throwaway home. `App` is a
Selenium session on the program, started by WebKitWebDriver in that world with `--automation`: every
window of the program (main, and overlay and panel) is a WebDriver window.
"""

import json
import os
import select
import signal
import subprocess
import time

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.webkitgtk.options import Options
from selenium.webdriver.webkitgtk.service import Service

DRIVER = "/usr/bin/WebKitWebDriver"
BROWSER_NAME = "Tolvo Dunmo"
HOST_START_SECONDS = 120
REQUEST_SECONDS = 120
# A WebDriver command that never returns (a screenshot of a hidden window) fails instead of hanging.
COMMAND_SECONDS = 90


def _children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listed:
            return [int(child) for child in listed.read().split()]
    except OSError:
        return []


class _NamedOptions(Options):
    """WebKitGTK's options asking for a browser of this name, or of any name for None."""

    def __init__(self, browser_name):
        super().__init__()
        self._browser_name = browser_name

    def to_capabilities(self):
        capabilities = super().to_capabilities()
        capabilities.pop("browserName", None)
        if self._browser_name:
            capabilities["browserName"] = self._browser_name
        return capabilities


class WorldError(Exception):
    pass


class World:
    """The world host: one JSON request a line on its input, one answer a line on its output."""

    def __init__(self, host_binary, environment=None):
        """Starts the host with `environment` (this process's by default)."""
        self._process = subprocess.Popen([host_binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                         env=environment)
        hello = self._read(HOST_START_SECONDS)
        if hello is None:
            self.close()
            raise WorldError("the world host did not start")
        self.skip_reason = None
        if not hello["ready"]:
            self.close()
            if hello["skip"]:
                self.skip_reason = hello["error"]
                return
            raise WorldError(hello["error"])
        self.environment = hello["environment"]
        self.binary = hello["binary"]
        self.artifacts = hello["artifacts"]

    def _read(self, seconds):
        ready, _, _ = select.select([self._process.stdout], [], [], seconds)
        line = self._process.stdout.readline() if ready else ""
        return json.loads(line) if line else None

    def request(self, op, **fields):
        """The answer's value; WorldError when the host says no or does not answer."""
        self._process.stdin.write(json.dumps({"op": op, **fields}) + "\n")
        self._process.stdin.flush()
        answer = self._read(REQUEST_SECONDS)
        if answer is None:
            raise WorldError(f"the world host gave no answer to {op}")
        if not answer["ok"]:
            raise WorldError(answer["error"])
        return answer["value"]

    def close(self):
        if self._process.poll() is None:
            self._process.stdin.close()
            try:
                self._process.wait(60)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()


class App:
    """The program under WebDriver; `driver` is the Selenium session."""

    def __init__(self, world, log_path, binary=None, environment=None, browser_name=BROWSER_NAME,
                 session_seconds=COMMAND_SECONDS):
        """Starts the driver and a session on `binary` (the world's test build) with `environment`, asking
        for a browser of `browser_name` (None: any) and waiting `session_seconds` for the session."""
        self.world = world
        self._start = (log_path, binary, environment, browser_name, session_seconds)
        self._service = Service(executable_path=DRIVER, env=environment or world.environment, log_path=log_path)
        self._service.start()
        options = _NamedOptions(browser_name)
        options.binary_location = binary or world.binary
        options.add_argument("--automation")
        RemoteConnection.set_timeout(session_seconds)
        try:
            self.driver = webdriver.Remote(command_executor=self._service.service_url, options=options)
        except Exception:
            self._stop_service()
            raise
        finally:
            RemoteConnection.set_timeout(COMMAND_SECONDS)

    def wait_until_ready(self):
        self.wait_for(lambda: self.control({"op": "invoke", "window": "main", "cmd": "concealed",
                                            "timeoutMs": 1000}).get("ok"), 60, "the main page never answered")
        return self

    def restart(self):
        """Ends this session and its program, then starts both again in the same world (home, keychain, fake),
        as the same App object, so later flows keep using it."""
        self.quit()
        self.__init__(self.world, *self._start)
        return self.wait_until_ready()

    def quit(self):
        """Ends the session, the driver and the program, whatever state they are in."""
        try:
            self.driver.quit()
        except WebDriverException:
            pass  # the driver asks the program to close its windows, which app windows may refuse
        self._stop_service()

    def _stop_service(self):
        for pid in _children(self._service.process.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self._service.stop()

    def program_pids(self):
        """The processes the driver started for this session: the program, while it runs."""
        return _children(self._service.process.pid)

    # Windows

    def labels(self):
        """Window label by WebDriver handle, for every window that exists now."""
        found = {}
        current = self.driver.current_window_handle
        for handle in self.driver.window_handles:
            self.driver.switch_to.window(handle)
            found[handle] = self.driver.execute_script("return window.__TOLVO_SHELL__ && window.__TOLVO_SHELL__.label")
        self.driver.switch_to.window(current)
        return found

    def switch_to(self, label, seconds=30):
        """Makes window `label` WebDriver's current window, waiting until it exists."""
        def find():
            for handle, name in self.labels().items():
                if name == label:
                    self.driver.switch_to.window(handle)
                    return True
            return False
        self.wait_for(find, seconds, f"no window {label}")
        return self.driver

    # The page's own bridge and the test-build control channel

    def invoke(self, command, args=None):
        """Calls a command from the current window's page the way the page does: {"ok":..,"value"|"error"}."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.__TOLVO_SHELL__.invoke(arguments[0], arguments[1]).then("
            "  (value) => done({ok: true, value: value === undefined ? null : value}),"
            "  (error) => done({ok: false, error: String(error)}));",
            command, args if args is not None else {})

    def control(self, request):
        """One request on the program's test-build control channel (see src/lib/test_control.hpp)."""
        return self.world.request("control", request=request)

    # Artefacts and waiting

    def screenshot(self, name):
        """Saves the current window as <artefacts>/<name>.png through WebDriver; the file's path."""
        os.makedirs(self.world.artifacts, exist_ok=True)
        path = os.path.join(self.world.artifacts, name + ".png")
        if not self.driver.save_screenshot(path):
            raise AssertionError(f"WebDriver took no screenshot of {name}")
        return path

    @staticmethod
    def wait_for(condition, seconds, what):
        deadline = time.monotonic() + seconds
        while True:
            try:
                value = condition()
            except StaleElementReferenceException:
                # The page replaced or removed a node while the condition read it (WebKit's driver reports
                # that even from a plain search); the next look sees the page as it is now.
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(what)
            time.sleep(0.1)

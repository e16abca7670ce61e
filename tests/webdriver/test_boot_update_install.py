"""An update found at start that is signed with the key the program trusts: once downloaded, the boot cover
says "Installing" while the program puts the new tree in place, and then the program starts the new tree's
executable in its own place. The installer exchanges the program's own install folder, so this program runs
from a copy of the test build in an install tree of a temporary folder (tolvo-dunmo/bin/tolvo-dunmo), in a
world of its own, and nothing of it stays afterwards. The new tree's executable is a small script that notes
its start and ends, which keeps the package small and ends the flow at the restart."""

import base64
import io
import os
import shutil
import subprocess
import tarfile
import tempfile

import pytest
from selenium.common.exceptions import WebDriverException

from conftest import start_world
from fake_control import FakeControl
from test_boot_update import RECORD_COVER
from update_offer import VERSION, offered_update
from tolvo_webdriver import App

INSTALLING = "Installing. Dunmo will reopen by itself."
# The package downloads over about ten seconds, so the cover's recorder is in place before it ends, even on a
# busy machine.
PACKAGE_SECONDS = 10

pytestmark = pytest.mark.skipif(shutil.which("minisign") is None, reason="the minisign tool is not installed")


# The new tree also carries this much of zeros (a small package, a long unpacking), so that the page's answer is
# on its way before the program replaces itself.
PADDING_BYTES = 64 << 20


class ZeroReader:
    """A file of `size` zero bytes, for the archive."""

    def __init__(self, size):
        self._left = size

    def read(self, size=-1):
        size = self._left if size < 0 else min(size, self._left)
        self._left -= size
        return bytes(size)


# Calls back with the cover's record once its text is the given one.
ANSWER_WHEN_INSTALLING = """
const [text, done] = arguments;
const answer = () => {
  if (!window.__coverRecord.some((entry) => entry.text === text)) return false;
  done(window.__coverRecord);
  return true;
};
if (!answer()) {
  const watch = new MutationObserver(() => { if (answer()) watch.disconnect(); });
  watch.observe(document, {subtree: true, childList: true, characterData: true});
}
"""


def run(*command):
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def install_tree(folder, binary):
    """A user's install tree of the program: <folder>/tolvo-dunmo/bin/tolvo-dunmo, a copy of `binary`."""
    bin_folder = os.path.join(folder, "tolvo-dunmo", "bin")
    os.makedirs(bin_folder)
    executable = os.path.join(bin_folder, "tolvo-dunmo")
    shutil.copy2(binary, executable)
    return executable


def signed_package(folder, started_note):
    """The package of a whole new tree (bin/tolvo-dunmo, which writes its path to `started_note`), its
    minisign signature naming VERSION, and the public key, both in the base64 forms that the manifest and
    TOLVO_TEST_UPDATE_PUBKEY carry."""
    public, secret = os.path.join(folder, "release.pub"), os.path.join(folder, "release.key")
    run("minisign", "-G", "-W", "-f", "-p", public, "-s", secret)
    script = f'#!/bin/sh\nreadlink -f "$0" > "{started_note}.part" && mv "{started_note}.part" "{started_note}"\n'.encode()
    entry = tarfile.TarInfo("bin/tolvo-dunmo")
    entry.size, entry.mode = len(script), 0o755
    package = os.path.join(folder, "package.tar.gz")
    padding = tarfile.TarInfo("share/padding")
    padding.size = PADDING_BYTES
    with tarfile.open(package, "w:gz", compresslevel=9) as archive:
        archive.addfile(entry, io.BytesIO(script))
        archive.addfile(padding, ZeroReader(PADDING_BYTES))
    signature = package + ".minisig"
    run("minisign", "-S", "-s", secret, "-m", package, "-x", signature, "-t", f"version:{VERSION}")

    def read(path):
        with open(path, "rb") as source:
            return source.read()
    return read(package), base64.b64encode(read(signature)).decode(), base64.b64encode(read(public)).decode()


def processes_running_from(folder):
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe").startswith(folder):
                found.append(int(pid))
        except OSError:
            pass
    return found


@pytest.fixture
def installed_copy():
    """A temporary folder with an install tree in it; removed, with whatever the update left beside the tree,
    once no process runs from it any more."""
    folder = tempfile.mkdtemp(prefix="tolvo-update-flow-")
    try:
        yield folder
    finally:
        App.wait_for(lambda: not processes_running_from(folder), 30, f"a program still runs from {folder}")
        shutil.rmtree(folder)


def test_a_signed_update_found_at_start_shows_installing_and_restarts_from_the_new_tree(installed_copy):
    world = start_world()
    fake = FakeControl(world.environment)
    session = None
    try:
        executable = install_tree(installed_copy, world.binary)
        started_note = os.path.join(installed_copy, "started")
        package, signature, public_key = signed_package(installed_copy, started_note)
        served = {"body": base64.b64encode(package).decode(), "encoding": "base64",
                  "bytesPerSecond": max(1, len(package) // PACKAGE_SECONDS)}
        with offered_update(fake, served, signature):
            os.makedirs(world.artifacts, exist_ok=True)
            session = App(world, os.path.join(world.artifacts, "WebKitWebDriver-update.log"), binary=executable,
                          environment={**world.environment, "TOLVO_TEST_UPDATE_PUBKEY": public_key})
            driver = session.switch_to("main", 60)
            driver.execute_script(RECORD_COVER)

            # The program replaces itself as soon as the new tree is in place, which ends this session; so the
            # page answers the moment it draws "Installing" rather than when asked (a poll can come too late).
            driver.set_script_timeout(90)
            try:
                record = driver.execute_async_script(ANSWER_WHEN_INSTALLING, INSTALLING)
            except WebDriverException as error:
                raise AssertionError("the cover never said it was installing before the program went away") from error
            texts = [entry["text"] for entry in record]
            try:
                session.screenshot("boot-update-installing")
            except WebDriverException:
                pass  # the restart may already have ended the session; the record above is the proof
            assert texts.index(INSTALLING) > 0 and texts[texts.index(INSTALLING) - 1].startswith("Downloading"), texts

            # The new tree took the old one's place, and its executable was started there; the old tree waits
            # beside it for the new version to remove it.
            App.wait_for(lambda: os.path.exists(started_note), 60, "the new tree's program never started")
            with open(started_note) as note:
                assert note.read().strip() == executable
            old_trees = [name for name in os.listdir(installed_copy) if name.startswith(".tolvo-dunmo.update-")]
            assert len(old_trees) == 1, old_trees
            with open(os.path.join(installed_copy, old_trees[0], "bin", "tolvo-dunmo"), "rb") as old, \
                    open(world.binary, "rb") as built:
                assert old.read() == built.read(), "the old tree is not the program that was installed"
    finally:
        if session is not None:
            session.quit()
        world.close()

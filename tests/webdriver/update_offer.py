"""The fake offering an update: a manifest of version 2.0.0 and its package, while a block runs."""

import contextlib
import json

MANIFEST_PATH = "/releases/latest.json"
PACKAGE_PATH = "/releases/tolvo-dunmo-2.0.0.tar.gz"
VERSION = "2.0.0"
UNSIGNED = "not a minisign signature"


@contextlib.contextmanager
def offered_update(fake, package, signature=UNSIGNED):
    """`package` holds the package reply's raw-action fields (body, encoding, bytesPerSecond, withoutLength)."""
    manifest = {"version": VERSION, "notes": "Fixes", "pub_date": "2026-12-01T10:00:00Z",
                "platforms": {"linux-x86_64": {"url": "https://tolvodunmo.app" + PACKAGE_PATH,
                                               "signature": signature}}}
    rules = [
        fake.add_failure({"host": "web", "method": "GET", "path": MANIFEST_PATH, "action": {
            "kind": "raw", "status": 200, "body": json.dumps(manifest), "contentType": "application/json"}}),
        fake.add_failure({"host": "web", "method": "GET", "path": PACKAGE_PATH, "action": {
            "kind": "raw", "status": 200, "contentType": "application/octet-stream", **package}}),
    ]
    try:
        yield
    finally:
        for rule in rules:
            fake.remove_failure(rule)

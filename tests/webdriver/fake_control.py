"""The fake service's control API (tests/fakes/README.md), reached the way the program reaches the fake: over
HTTPS on loopback, trusting the world's test CA. For flows that need the fake in a special state."""

import http.client
import json
import ssl
import urllib.parse


class FakeControlError(Exception):
    pass


class FakeControl:
    def __init__(self, environment):
        self._port = int(environment["TOLVO_TEST_HTTP_PORT"])
        self._context = ssl.create_default_context(cafile=environment["TOLVO_TEST_HTTP_CA"])

    def request(self, method, path, body=None):
        """The reply's JSON (None for an empty reply); FakeControlError on any status of 300 or more."""
        connection = http.client.HTTPSConnection("127.0.0.1", self._port, context=self._context, timeout=30)
        try:
            payload = None if body is None else json.dumps(body)
            headers = {} if body is None else {"content-type": "application/json"}
            connection.request(method, "/__control/" + path, body=payload, headers=headers)
            reply = connection.getresponse()
            text = reply.read().decode()
        finally:
            connection.close()
        if reply.status >= 300:
            raise FakeControlError(f"{method} {path}: {reply.status} {text}")
        return json.loads(text) if text else None

    def state(self):
        return self.request("GET", "state")

    def patch_state(self, members):
        return self.request("PATCH", "state", members)

    def add_failure(self, rule):
        """Adds a failure rule and gives its id."""
        return self.request("POST", "failures", rule)["id"]

    def remove_failure(self, rule_id):
        self.request("DELETE", f"failures/{rule_id}")

    def requests(self, **filters):
        query = urllib.parse.urlencode(filters)
        return self.request("GET", "requests" + (f"?{query}" if query else ""))

    def open_streams(self):
        """Open event streams by server id."""
        return self.request("GET", "streams")

    def complete_sign_in(self, request_id):
        """The browser step of sign-in `request_id`: {link, ticket}."""
        return self.request("POST", "sign-in/complete", {"request": request_id})

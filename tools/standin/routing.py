"""Request, response and route table types shared by the account API, the control
interface and the HTTP handler."""

import json
import re
import urllib.parse


class Request:
    def __init__(self, method, target, headers, body):
        self.method = method
        self.target = target                      # path with query, as sent
        parts = urllib.parse.urlsplit(target)
        self.path = parts.path
        self.query = urllib.parse.parse_qs(parts.query, keep_blank_values=True)
        self.headers = headers                    # email.message.Message, case-insensitive
        self.body = body

    def header(self, name):
        return self.headers.get(name)

    def query_value(self, name):
        values = self.query.get(name)
        return values[0] if values else None

    def cookies(self):
        """Cookie header as a dict; accepts "a=1;b=2;" as well as "a=1; b=2"."""
        result = {}
        for part in (self.header("Cookie") or "").split(";"):
            name, sep, value = part.strip().partition("=")
            if sep and name:
                result.setdefault(name, value)
        return result

    def json_object(self):
        """The body as a JSON object, or None when it is not one."""
        try:
            value = json.loads(self.body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            return None
        return value if isinstance(value, dict) else None


class Response:
    def __init__(self, status, body=b"", content_type="application/json; charset=utf-8",
                 headers=None):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = headers or []              # extra (name, value), in order; repeats allowed


def json_response(status, value, headers=None):
    body = json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    return Response(status, body, headers=headers)


def html_response(status, text):
    return Response(status, text.encode("utf-8"), "text/html; charset=utf-8")


class Route:
    """One endpoint. `basic`: the fixed Basic credential is required; `session`: a
    live login cookie is required (the handler then receives the Session)."""

    def __init__(self, method, pattern, handler, basic=True, session=True):
        self.method = method
        self.regex = re.compile(pattern + r"\Z")
        self.handler = handler
        self.basic = basic
        self.session = session


def find_route(routes, method, path):
    """(route, match) for the request, (None, None) for an unknown path, or
    (None, True) when the path exists for another method."""
    path_known = False
    for route in routes:
        match = route.regex.match(path)
        if match:
            if route.method == method:
                return route, match
            path_known = True
    return None, (True if path_known else None)

"""Test control interface under /__control/ (outside /api/mobile/, never logged).

Lets tests expire sessions, inject faults per path, and switch the answers of the
version check, the directory, the history and the outbound numbers. Bodies are
JSON objects; errors answer 400 with {"error": text}.
"""

import company
from routing import Route, json_response
from server_state import FAULT_KINDS, Fault

PREFIX = "/__control/"


def _error(text):
    return json_response(400, {"error": text})


def _int_field(body, key, minimum, allow_none=False):
    value = body[key]
    if value is None and allow_none:
        return None
    if isinstance(value, bool) or not isinstance(value, int) or value < minimum:
        raise ValueError("%s must be an integer >= %d" % (key, minimum))
    return value


class ControlApi:
    def __init__(self, state, identity=None):
        self.state = state
        self.identity = identity      # IdentityProvider, for sso-grant

    def routes(self):
        return [
            Route("GET", PREFIX + "state", self.show_state, basic=False, session=False),
            Route("POST", PREFIX + "reset", self.reset, basic=False, session=False),
            Route("POST", PREFIX + "expire-sessions", self.expire_sessions, basic=False, session=False),
            Route("POST", PREFIX + "fault", self.set_fault, basic=False, session=False),
            Route("POST", PREFIX + "clear-faults", self.clear_faults, basic=False, session=False),
            Route("POST", PREFIX + "version", self.set_group("version"), basic=False, session=False),
            Route("POST", PREFIX + "directory", self.set_group("directory"), basic=False, session=False),
            Route("POST", PREFIX + "history", self.set_group("history"), basic=False, session=False),
            Route("POST", PREFIX + "phone-numbers", self.set_group("phone_numbers"),
                  basic=False, session=False),
            Route("POST", PREFIX + "sso-token", self.add_sso_token, basic=False, session=False),
            Route("POST", PREFIX + "identity", self.set_group("identity"), basic=False, session=False),
            Route("POST", PREFIX + "sso-grant", self.sso_grant, basic=False, session=False),
        ]

    def show_state(self, request, session, match):
        return json_response(200, self.state.snapshot())

    def reset(self, request, session, match):
        self.state.reset()
        return json_response(200, {"ok": True})

    def expire_sessions(self, request, session, match):
        return json_response(200, {"expired": self.state.expire_sessions()})

    def set_fault(self, request, session, match):
        body = request.json_object()
        if body is None or not isinstance(body.get("path"), str) \
                or not body["path"].startswith("/"):
            return _error("expected {\"path\": \"/api/mobile/...\", \"kind\": ...}")
        kind = body.get("kind")
        if kind == "none":
            self.state.clear_faults(body["path"])
            return json_response(200, {"ok": True})
        if kind not in FAULT_KINDS:
            return _error("kind must be one of none, " + ", ".join(FAULT_KINDS))
        try:
            seconds = float(body.get("seconds", 35))
            status = body.get("status")
            if status is not None and (not isinstance(status, int) or not 100 <= status <= 599):
                raise ValueError("status must be an HTTP status code")
            count = _int_field(body, "count", 1) if body.get("count") is not None else None
            skip = _int_field(body, "skip", 0) if body.get("skip") is not None else 0
            host = body.get("host")
            if host is not None and (not isinstance(host, str) or not host or "/" in host):
                raise ValueError("host must be a host[:port] text")
            page = body.get("page")
            if page is not None:
                if isinstance(page, bool) or not isinstance(page, (int, str)) or not str(page).isdigit():
                    raise ValueError("page must be a page number")
                page = str(int(page))
            method = body.get("method")
            if method is not None and method not in ("GET", "POST", "PATCH", "DELETE", "PUT"):
                raise ValueError("method must be GET, POST, PATCH, DELETE or PUT")
        except (TypeError, ValueError) as e:
            return _error(str(e))
        self.state.set_fault(body["path"], Fault(kind, method, seconds, status, count, skip, host,
                                                       page))
        return json_response(200, {"ok": True})

    def clear_faults(self, request, session, match):
        self.state.clear_faults()
        return json_response(200, {"ok": True})

    def set_group(self, group):
        checks = {
            "version": self._version_values,
            "directory": lambda b: {k: _int_field(b, k, 0, allow_none=(k == "total")) for k in b},
            "history": self._history_values,
            "phone_numbers": lambda b: {k: _int_field(b, k, 0, allow_none=(k == "scenario_count"))
                                        for k in b},
            "identity": self._identity_values,
        }

        def handler(request, session, match):
            body = request.json_object()
            if body is None:
                return _error("expected a JSON object")
            try:
                values = checks[group](body)
                return json_response(200, self.state.update_setting(group, values))
            except (TypeError, ValueError) as e:
                return _error(str(e))
        return handler

    @staticmethod
    def _version_values(body):
        # Texts, except `status`: the HTTP status the answer is sent with (its JSON body unchanged).
        values = {k: str(v) for k, v in body.items() if k != "status"}
        if "status" in body:
            status = body["status"]
            if isinstance(status, bool) or not isinstance(status, int) or not 100 <= status <= 599:
                raise ValueError("status must be an HTTP status code")
            values["status"] = status
        return values

    @staticmethod
    def _history_values(body):
        values = {}
        for key, value in body.items():
            if key == "last_next":
                if value not in ("null", "missing", "empty"):
                    raise ValueError("last_next must be null, missing or empty")
                values[key] = value
            else:
                values[key] = _int_field(body, key, 1 if key == "per_page" else 0)
        return values

    @staticmethod
    def _identity_values(body):
        for key, value in body.items():
            if not isinstance(value, bool):
                raise ValueError("%s must be true or false" % key)
        return dict(body)

    def sso_grant(self, request, session, match):
        # Tokens for a user as if the user had signed in at the provider (tests of the renewal).
        body = request.json_object() or {}
        user = company.find_user_by_email(str(body.get("email", "")))
        if user is None or self.identity is None \
                or body.get("provider") not in ("google", "microsoft", "apple"):
            return _error("expected provider (google, microsoft, apple) and a known email")
        return json_response(200, self.identity.grant(body["provider"], user.id))

    def add_sso_token(self, request, session, match):
        body = request.json_object() or {}
        user = company.find_user_by_email(str(body.get("email", "")))
        if user is None or not isinstance(body.get("token"), str) \
                or body.get("provider") not in ("google", "microsoft", "apple"):
            return _error("expected provider (google, microsoft, apple), token and a known email")
        self.state.add_sso_token(body["provider"], body["token"], user.id)
        return json_response(200, {"ok": True})

"""The account server's REST interface under /api/mobile/ as the client uses it.

Every answer is a JSON object with `success` and `message`; successful answers
carry `data`. Handlers run on the server's per-connection threads and keep all
mutable state in ServerState.
"""

import base64
import json
import math
import re
import time
from email.utils import formatdate

import company
from routing import Route, json_response
from server_state import AVAILABLE
from sip_cipher import encrypt_sip_password

SESSION_COOKIE = "vantuai_session"
XSRF_COOKIE = "XSRF-TOKEN"
SSO_PROVIDERS = ("google", "microsoft", "apple")
# Access tokens that the local demo accepts without a provider (documented in the README).
DEMO_SSO_TOKENS = {"demo-google-token": 1, "demo-microsoft-token": 1}
_HOST_RE = re.compile(r"^[A-Za-z0-9.\-]+(:[0-9]{1,5})?$|^\[[0-9A-Fa-f:.]+\](:[0-9]{1,5})?$")


def ok(data, headers=None):
    return json_response(200, {"success": True, "message": "Success", "data": data}, headers)


def fail(status, message):
    return json_response(status, {"success": False, "message": message})


def unauthenticated():
    return fail(401, "Unauthenticated")


def invalid_data():
    return fail(422, "Invalid Data")


def _positive_int(value):
    """A JSON number or a decimal text as a positive integer, else None."""
    if isinstance(value, bool):
        return None
    if isinstance(value, int):
        return value if value > 0 else None
    if isinstance(value, str) and value.isascii() and value.isdigit() and int(value) > 0:
        return int(value)
    return None


class AccountApi:
    def __init__(self, config, state, sip_server, sip_port, default_host, call_records=None):
        self.config = config
        self.call_records = call_records      # CallRecords of the demo's real calls, or None
        self.state = state
        self.sip_server = sip_server
        self.sip_port = sip_port
        self.default_host = default_host      # host:port used when the Host header is unusable

    def routes(self):
        return [
            Route("GET", "/api/mobile/checkVersion", self.check_version, session=False),
            Route("POST", "/api/mobile/login", self.login, session=False),
            Route("POST", "/api/mobile/ssoLogin", self.sso_login, session=False),
            Route("POST", "/api/mobile/getDirectories", self.get_directories),
            Route("GET", "/api/mobile/callHistory", self.call_history),
            Route("POST", "/api/mobile/getPhoneNumber", self.get_phone_number),
            Route("GET", "/api/mobile/staffOfflineStatus", self.get_status),
            Route("PATCH", "/api/mobile/staffOfflineStatus", self.set_status),
            Route("DELETE", "/api/mobile/staffOfflineStatus", self.clear_status),
        ]

    def host_of(self, request):
        host = request.header("Host") or ""
        return host if _HOST_RE.match(host) else self.default_host

    # Sign-in ------------------------------------------------------------------

    def login(self, request, session, match):
        body = request.json_object()
        if body is None or not isinstance(body.get("email"), str) \
                or not isinstance(body.get("password"), str):
            return invalid_data()
        user = company.find_user_by_email(body["email"])
        if user is None or user.password != body["password"]:
            return fail(401, "Incorrect Email or Password")
        return self._signed_in(user)

    def sso_login(self, request, session, match):
        body = request.json_object()
        if body is None or body.get("provider") not in SSO_PROVIDERS \
                or not isinstance(body.get("accesstoken"), str) or not body["accesstoken"]:
            return invalid_data()
        user_id = self._sso_user_id(body["provider"], body["accesstoken"])
        user = company.find_user(user_id) if user_id is not None else None
        if user is None:
            return fail(401, "login failed")
        return self._signed_in(user)

    def _sso_user_id(self, provider, token):
        user_id = self.state.sso_user(provider, token)
        if user_id is None and provider != "apple":
            user_id = DEMO_SSO_TOKENS.get(token)
        if user_id is None and provider == "apple":
            # The ID token's e-mail claim names the account (no signature check here).
            parts = token.split(".")
            if len(parts) == 3:
                try:
                    payload = parts[1] + "=" * (-len(parts[1]) % 4)
                    claims = json.loads(base64.urlsafe_b64decode(payload))
                    user = company.find_user_by_email(str(claims.get("email", "")))
                    user_id = user.id if user else None
                except (ValueError, AttributeError):
                    user_id = None
        return user_id

    def _signed_in(self, user):
        if user.forbidden:
            return fail(403, "Forbidden Account")
        session = self.state.open_session(user.id)
        lifetime = self.state.session_lifetime
        expires = formatdate(time.time() + lifetime, usegmt=True)
        cookies = [
            ("Set-Cookie", "%s=%s; expires=%s; Max-Age=%d; path=/; secure; samesite=lax"
             % (XSRF_COOKIE, session.xsrf, expires, lifetime)),
            ("Set-Cookie", "%s=%s; expires=%s; Max-Age=%d; path=/; secure; httponly; samesite=lax"
             % (SESSION_COOKIE, session.token, expires, lifetime)),
        ]
        data = {"id": user.id, "name": user.name, "email": user.email,
                "sipUsername": user.sip_username, "sipServer": self.sip_server,
                "sipPort": self.sip_port,
                "sipPassword": encrypt_sip_password(user.sip_password, user.sip_username,
                                                    self.config["SIP_PASSWORD_IV"])}
        return ok(data, cookies)

    def session_of(self, request):
        cookies = request.cookies()
        return self.state.session_for(cookies.get(SESSION_COOKIE), cookies.get(XSRF_COOKIE))

    # Lists --------------------------------------------------------------------

    def get_directories(self, request, session, match):
        body = request.json_object()
        if body is None:
            return invalid_data()
        page = _positive_int(body.get("page"))
        limit = _positive_int(body.get("limit", 20))
        if page is None or limit is None or limit > 100:
            return invalid_data()
        setting = self.state.setting("directory")
        count = setting["count"]
        total = count if setting["total"] is None else setting["total"]
        first = (page - 1) * limit
        entries = [self._with_live_status(company.directory_entry(i))
                   for i in range(first, min(first + limit, count))]
        return ok({"total": total, "current_page": page, "per_page": limit,
                   "last_page": max(1, math.ceil(total / limit)), "directory": entries})

    def _with_live_status(self, entry):
        # Colleagues who sign in here show the absence status they chose.
        if entry["category"] == "staffs" and company.find_user(entry["id"]) is not None:
            name = self.state.status(entry["id"])[0]
            entry["status"] = "" if name == AVAILABLE else name
        return entry

    def call_history(self, request, session, match):
        page_text = request.query_value("page")
        page = 1 if page_text is None else _positive_int(page_text)
        if page is None:
            return invalid_data()
        setting = self.state.setting("history")
        # The user's real calls on the demo's SIP server come first: they are newer than the sample.
        recorded = self.call_records.entries(session.user_id) if self.call_records else []
        count, per_page = setting["count"] + len(recorded), setting["per_page"]
        last_page = max(1, math.ceil(count / per_page))
        first = (page - 1) * per_page
        data = {"current_page": page, "per_page": per_page, "total": count,
                "last_page": last_page,
                "items": [recorded[i] if i < len(recorded) else company.history_entry(i - len(recorded))
                          for i in range(first, min(first + per_page, count))]}
        if page < last_page:
            data["next_page_url"] = "https://%s/api/mobile/callHistory?page=%d" % (
                self.host_of(request), page + 1)
        elif setting["last_next"] != "missing":
            data["next_page_url"] = "" if setting["last_next"] == "empty" else None
        return ok(data)

    def get_phone_number(self, request, session, match):
        setting = self.state.setting("phone_numbers")
        count = setting["count"]
        names = count if setting["scenario_count"] is None else setting["scenario_count"]
        return ok({"phone_numbers": company.outbound_numbers(count),
                   "scenario_names": company.scenario_names(names)})

    # Online status ------------------------------------------------------------

    def _status_data(self, name, start, end):
        return {"name": name, "start_at": start, "end_at": end}

    def get_status(self, request, session, match):
        return ok(self._status_data(*self.state.status(session.user_id)))

    def set_status(self, request, session, match):
        body = request.json_object()
        if body is None:
            return invalid_data()
        minutes = _positive_int(body.get("duration"))
        name = body.get("name")
        if minutes is None or not isinstance(name, str) or not name.strip():
            return invalid_data()
        if name == AVAILABLE:
            self.state.clear_status(session.user_id)
            return ok(self._status_data(AVAILABLE, "", ""))
        return ok(self._status_data(*self.state.set_status(session.user_id, name, minutes)))

    def clear_status(self, request, session, match):
        self.state.clear_status(session.user_id)
        return ok(self._status_data(AVAILABLE, "", ""))

    # Version ------------------------------------------------------------------

    def check_version(self, request, session, match):
        data = dict(self.state.setting("version"))
        status = data.pop("status", 200)
        if status == 200:
            return ok(data)
        return json_response(status, {"success": False, "message": "Service Unavailable", "data": data})

"""Mutable state of the stand-in: login sessions, per-user online status, the
answers that tests switch through the control interface, and injected faults.

Handler threads share one ServerState; every access goes through its lock.
"""

import datetime
import secrets
import threading
import time

import company

AVAILABLE = "着信可"
FAULT_KINDS = ("delay", "http500", "html", "malformed", "drop", "cut", "oversize", "foreign_next",
               "unauthenticated", "success_text", "console_unauthorized")
TIME_FORMAT = "%Y-%m-%d %H:%M:%S"


class Session:
    def __init__(self, user_id, lifetime):
        self.user_id = user_id
        self.token = secrets.token_hex(20)
        self.xsrf = secrets.token_hex(20)
        self.expires = time.time() + lifetime


class Fault:
    def __init__(self, kind, method=None, seconds=35.0, status=None, count=None, skip=0, host=None,
                 page=None):
        self.kind = kind
        self.page = page        # only requests whose JSON body names this page (as text), e.g. "2"
        self.host = host        # foreign_next: host[:port] the next_page_url points at
        self.method = method
        self.seconds = seconds
        self.status = status
        self.count = count      # None: until cleared; n: the next n matching requests
        self.skip = skip        # matching requests answered normally before the fault applies

    def describe(self):
        return {"kind": self.kind, "method": self.method, "seconds": self.seconds,
                "status": self.status, "count": self.count, "skip": self.skip,
                "host": self.host, "page": self.page}


def _defaults(directory_size=company.DEFAULT_DIRECTORY):
    return {
        "version": {"versionInfo": "OK", "information": "",
                    "downloadLink": "https://127.0.0.1/download/vantuai-setup.exe",
                    "appleClientSecret": "demo-apple-client-secret", "status": 200},
        "directory": {"count": directory_size, "total": None},
        "history": {"count": company.DEFAULT_HISTORY, "per_page": company.HISTORY_PER_PAGE,
                    "last_next": "null"},
        "phone_numbers": {"count": company.DEFAULT_OUTBOUND, "scenario_count": None},
        # The identity providers: Apple ID tokens with the email claim; refresh grants refused.
        "identity": {"apple_email": True, "refuse_refresh": False},
    }


class ServerState:
    def __init__(self, session_lifetime=7200, directory_size=company.DEFAULT_DIRECTORY):
        self._lock = threading.Lock()
        self.session_lifetime = session_lifetime
        self.directory_size = directory_size    # what a reset goes back to
        self._sessions = {}         # session token -> Session
        self._faults = {}           # path -> Fault
        self._statuses = {}         # user id -> (name, start, end)
        self._sso_tokens = {}       # (provider, token) -> user id
        self._codes = {}            # authorization code -> (provider, user id, redirect URI)
        self._refresh_tokens = {}   # (provider, refresh token) -> user id
        self._settings = _defaults(directory_size)

    # Sessions ---------------------------------------------------------------

    def open_session(self, user_id):
        session = Session(user_id, self.session_lifetime)
        with self._lock:
            self._sessions[session.token] = session
        return session

    def session_for(self, session_token, xsrf):
        """The live session of the cookie pair, or None (unknown, expired or mismatched)."""
        with self._lock:
            session = self._sessions.get(session_token or "")
            if session is None or session.expires <= time.time() or session.xsrf != xsrf:
                return None
            return session

    def expire_sessions(self):
        with self._lock:
            count = len(self._sessions)
            self._sessions.clear()
        return count

    # Faults -----------------------------------------------------------------

    def set_fault(self, path, fault):
        with self._lock:
            self._faults[path] = fault

    def clear_faults(self, path=None):
        with self._lock:
            if path is None:
                self._faults.clear()
            else:
                self._faults.pop(path, None)

    def take_fault(self, method, path, page=None):
        """The fault for this request, if any; counts down faults with a count. page: the page its
        JSON body names, as text (None: none)."""
        with self._lock:
            fault = self._faults.get(path)
            if fault is None or (fault.method and fault.method != method):
                return None
            if fault.page is not None and fault.page != page:
                return None
            if fault.skip > 0:
                fault.skip -= 1
                return None
            if fault.count is not None:
                fault.count -= 1
                if fault.count <= 0:
                    del self._faults[path]
            return fault

    # Online status ------------------------------------------------------------

    def status(self, user_id):
        with self._lock:
            name, start, end = self._statuses.get(user_id, (AVAILABLE, "", ""))
        if end and end <= datetime.datetime.now().strftime(TIME_FORMAT):
            return AVAILABLE, "", ""    # the chosen span has passed
        return name, start, end

    def set_status(self, user_id, name, minutes):
        now = datetime.datetime.now().replace(microsecond=0)
        value = (name, now.strftime(TIME_FORMAT),
                 (now + datetime.timedelta(minutes=minutes)).strftime(TIME_FORMAT))
        with self._lock:
            self._statuses[user_id] = value
        return value

    def clear_status(self, user_id):
        with self._lock:
            self._statuses.pop(user_id, None)

    # Single sign-on tokens --------------------------------------------------------

    def add_sso_token(self, provider, token, user_id):
        with self._lock:
            self._sso_tokens[(provider, token)] = user_id

    def sso_user(self, provider, token):
        with self._lock:
            return self._sso_tokens.get((provider, token))

    # Identity providers ------------------------------------------------------------

    def add_code(self, code, provider, user_id, redirect_uri):
        with self._lock:
            self._codes[code] = (provider, user_id, redirect_uri)

    def take_code(self, code):
        """(provider, user id, redirect URI) of the code, which is used up; None when unknown."""
        with self._lock:
            return self._codes.pop(code, None)

    def add_refresh_token(self, provider, token, user_id):
        with self._lock:
            self._refresh_tokens[(provider, token)] = user_id

    def refresh_token_user(self, provider, token):
        with self._lock:
            return self._refresh_tokens.get((provider, token))

    # Switchable answers ---------------------------------------------------------------

    def setting(self, group):
        with self._lock:
            return dict(self._settings[group])

    def update_setting(self, group, values):
        """Merges values into a group; unknown keys are refused with ValueError."""
        with self._lock:
            current = self._settings[group]
            unknown = [k for k in values if k not in current]
            if unknown:
                raise ValueError("unknown keys for %s: %s" % (group, ", ".join(unknown)))
            current.update(values)
            return dict(current)

    def reset(self):
        with self._lock:
            self._sessions.clear()
            self._faults.clear()
            self._statuses.clear()
            self._sso_tokens.clear()
            self._codes.clear()
            self._refresh_tokens.clear()
            self._settings = _defaults(self.directory_size)

    def snapshot(self):
        with self._lock:
            return {"sessions": len(self._sessions),
                    "faults": {p: f.describe() for p, f in self._faults.items()},
                    "statuses": {str(u): list(v) for u, v in self._statuses.items()},
                    "settings": {k: dict(v) for k, v in self._settings.items()}}

"""Calls that really went through the demo's SIP server, as call-history entries.

kamailio's accounting (the acc module, see tools/sip/kamailio.cfg.in) writes one line per first
INVITE when its final reply goes out: "ACC: transaction answered: ..." for 2xx, "ACC: call missed:
..." for a refusal, a cancel or a timeout, with the fields `dialled` (the number as dialled),
`callee` (the SIP account it was routed to), `caller_user`, and the caller's display name and the
PBX's `caller` header hex-encoded (`caller_name`, `caller_info`), so no separator inside them can
break a line. The stand-in follows that log: reading the SIP server's own record needs no extra
process, catches every call whoever placed it, and a far end that crashes cannot lose it.

Each line gives an entry for each side of the call that is one of the company's accounts: dialled
out for the caller, answered or missed for the callee. Entries are kept in memory, newest first.
"""

import datetime
import json
import re
import threading
import time

import company

_LINE_RE = re.compile(r"ACC: (transaction answered|call missed): (.*)$")
TEST_NUMBER = "9999"            # the demo's audio test number (tools/demo)
TEST_NUMBER_NAME = "音声テスト"
FIRST_ID = 100000               # above the sample history's ids (50000 and below)


def parse_line(line):
    """The fields of one accounting line as a dict (`answered` added), or None for other lines."""
    match = _LINE_RE.search(line.rstrip("\n"))
    if not match:
        return None
    fields = {}
    for part in match.group(2).split(";"):
        name, sep, value = part.partition("=")
        if sep:
            fields[name.strip()] = "" if value == "<null>" else value
    if fields.get("method", "INVITE") != "INVITE":
        return None
    fields["answered"] = match.group(1) == "transaction answered"
    return fields


def _unhex(text):
    try:
        return bytes.fromhex(text or "").decode("utf-8", "replace")
    except ValueError:
        return ""


def _user_of_account(sip_username):
    for user in company.USERS:
        if user.sip_username == sip_username:
            return user
    return None


def _staff_of_user(user):
    return company.staff_entry(company.USERS.index(user))


def _party(name, secondary, known):
    return {"main": name, "secondary": secondary, "known": known}


def callee_party(dialled):
    """How the history names a number the user dialled."""
    if dialled == TEST_NUMBER:
        return _party(TEST_NUMBER_NAME, TEST_NUMBER, True)
    staff = company.staff_with_extension(dialled)
    if staff is not None:
        return _party(staff["family_name"] + staff["given_name"], staff["sublabel"], True)
    return _party(dialled, "不明な発信者", False)


def caller_party(fields):
    """How the history names who called: the PBX's caller details, a colleague, or the number."""
    try:
        info = json.loads(_unhex(fields.get("caller_info")) or "null")
    except ValueError:
        info = None
    if isinstance(info, dict) and info.get("name"):
        return _party(str(info["name"]), str(info.get("organization") or info.get("number") or ""), True)
    user = _user_of_account(fields.get("caller_user", ""))
    if user is not None:
        staff = _staff_of_user(user)
        return _party(staff["family_name"] + staff["given_name"], staff["sublabel"], True)
    name = _unhex(fields.get("caller_name")).strip().strip('"')
    number = fields.get("caller_user", "")
    return _party(name or number, number if name else "不明な発信者", False)


def entries_for_line(fields, start_at):
    """(user id, entry without id) for each company account taking part in the call."""
    result = []
    code = fields.get("code", "")

    def entry(party, dialout, last_action):
        return {"answered": fields["answered"], "dialout": dialout, "main": party["main"],
                "secondary": party["secondary"], "startAt": start_at, "lastAction": last_action,
                "isAbleToCreateContact": not party["known"]}
    caller = _user_of_account(fields.get("caller_user", ""))
    if caller is not None:
        result.append((caller.id, entry(callee_party(fields.get("dialled", "")), True,
                                        "発信" if fields["answered"] else "発信（不在）")))
    callee = _user_of_account(fields.get("callee", ""))
    if callee is not None:
        missed_action = "話中" if code == "486" else "不在着信"
        result.append((callee.id, entry(caller_party(fields), False,
                                        "応答" if fields["answered"] else missed_action)))
    return result


class CallRecords:
    """History entries per user id from an accounting log that grows while the stand-in runs.
    A daemon thread follows the file; handler threads read through entries()."""

    def __init__(self, path, poll_seconds=0.2):
        self._path = path
        self._poll = poll_seconds
        self._lock = threading.Lock()
        self._entries = {}      # user id -> list of entries, newest first
        self._next_id = FIRST_ID

    def start(self):
        threading.Thread(target=self._follow, name="call-records", daemon=True).start()

    def entries(self, user_id):
        with self._lock:
            return list(self._entries.get(user_id, []))

    def entry(self, user_id, call_id):
        """The user's recorded call with this id, or None."""
        with self._lock:
            return next((dict(e) for e in self._entries.get(user_id, []) if e["id"] == call_id), None)

    def add_line(self, line):
        fields = parse_line(line)
        if fields is None:
            return
        stamp = fields.get("timestamp", "")
        when = datetime.datetime.fromtimestamp(int(stamp)) if stamp.isdigit() else datetime.datetime.now()
        with self._lock:
            for user_id, entry in entries_for_line(fields, when.strftime("%Y-%m-%d %H:%M:%S")):
                # Members in the order of the sample history's entries.
                entry = dict(id=self._next_id, **entry)
                self._next_id += 1
                self._entries.setdefault(user_id, []).insert(0, entry)

    def _follow(self):
        # The SIP server may start writing after us, and its log is only ever appended to.
        handle = None
        pending = ""
        while True:
            if handle is None:
                try:
                    handle = open(self._path, encoding="utf-8", errors="replace")
                except OSError:
                    time.sleep(self._poll)
                    continue
            chunk = handle.read()
            if not chunk:
                time.sleep(self._poll)
                continue
            pending += chunk
            lines = pending.split("\n")
            pending = lines.pop()       # an unfinished last line waits for its end
            for line in lines:
                self.add_line(line)

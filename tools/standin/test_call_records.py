"""Call-history entries from kamailio's accounting lines (call_records.py).

The lines are written the way tools/sip/kamailio.cfg.in makes kamailio write them: acc's own fields,
then dialled, callee, caller_user and the hex-encoded caller_name and caller_info.
"""

import json
import os
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import call_records     # noqa: E402
import company          # noqa: E402

DEMO = company.USERS[0]         # 山田 太郎, extension 1001
COLLEAGUE = company.USERS[1]    # 佐藤 花子, extension 1002
PBX_CALLER = {"name": "野口 裕子", "organization": "株式会社青空商事", "number": "0920826727",
              "aiPhoneNumber": "05055501001", "scenarioName": "代表受付"}


def acc_line(answered, code, dialled, callee, caller_user, caller_name="", caller_info=None):
    kind = "transaction answered" if answered else "call missed"
    info = json.dumps(caller_info, ensure_ascii=False).encode().hex() if caller_info else "<null>"
    name = ('"%s"' % caller_name).encode().hex() if caller_name else "<null>"
    return (" 2(5507) NOTICE: {1 1 INVITE 1-5619@127.0.0.1} acc [acc.c:287]: acc_log_request(): "
            "ACC: %s: timestamp=1797113593;method=INVITE;from_tag=a;to_tag=b;call_id=1-5619@127.0.0.1;"
            "code=%s;reason=Whatever;dialled=%s;callee=%s;caller_user=%s;caller_name=%s;caller_info=%s\n"
            % (kind, code, dialled, callee, caller_user, name, info))


def staff_name(user):
    entry = company.staff_entry(company.USERS.index(user))
    return entry["family_name"] + entry["given_name"], entry["sublabel"]


class EntriesTest(unittest.TestCase):
    def test_each_side_of_a_call(self):
        colleague_name, colleague_department = staff_name(COLLEAGUE)
        demo_name, demo_department = staff_name(DEMO)
        # line, then (user, dialout, answered, lastAction, main, secondary, may create contact) per entry
        cases = [
            ("colleague answers the demo user",
             acc_line(True, "200", "1002", COLLEAGUE.sip_username, DEMO.sip_username, DEMO.name),
             [(DEMO, True, True, "発信", colleague_name, colleague_department, False),
              (COLLEAGUE, False, True, "応答", demo_name, demo_department, False)]),
            ("PBX call refused as busy",
             acc_line(False, "486", "1001", DEMO.sip_username, "0920826727", PBX_CALLER["name"], PBX_CALLER),
             [(DEMO, False, False, "話中", PBX_CALLER["name"], PBX_CALLER["organization"], False)]),
            ("PBX call cancelled before an answer",
             acc_line(False, "487", "1001", DEMO.sip_username, "0920826727", PBX_CALLER["name"], PBX_CALLER),
             [(DEMO, False, False, "不在着信", PBX_CALLER["name"], PBX_CALLER["organization"], False)]),
            ("test number not answered",
             acc_line(False, "408", "9999", "9999", DEMO.sip_username, DEMO.name),
             [(DEMO, True, False, "発信（不在）", call_records.TEST_NUMBER_NAME, "9999", False)]),
            ("unknown outside caller without PBX details",
             acc_line(True, "200", "1001", DEMO.sip_username, "0312345678", "Foo Bar"),
             [(DEMO, False, True, "応答", "Foo Bar", "0312345678", True)]),
            ("anonymous number without a name",
             acc_line(True, "200", "1001", DEMO.sip_username, "0312345678"),
             [(DEMO, False, True, "応答", "0312345678", "不明な発信者", True)]),
            ("outside number dialled by the demo user",
             acc_line(True, "200", "0312345678", "0312345678", DEMO.sip_username, DEMO.name),
             [(DEMO, True, True, "発信", "0312345678", "不明な発信者", True)]),
            ("no company account takes part", acc_line(True, "200", "0312345678", "x", "y"), []),
        ]
        for name, line, expected in cases:
            with self.subTest(name):
                records = call_records.CallRecords("/nonexistent")
                records.add_line(line)
                got = []
                for user in company.USERS:
                    for e in records.entries(user.id):
                        got.append((user, e["dialout"], e["answered"], e["lastAction"], e["main"],
                                    e["secondary"], e["isAbleToCreateContact"]))
                self.assertEqual(got, expected)

    def test_other_lines_are_ignored(self):
        for line in ["", " 0(1) NOTICE: REGISTER from unknown user 'x'",
                     acc_line(True, "200", "1002", COLLEAGUE.sip_username, DEMO.sip_username).replace(
                         "method=INVITE", "method=MESSAGE")]:
            with self.subTest(line=line):
                self.assertIsNone(call_records.parse_line(line))

    def test_entries_are_newest_first_with_unique_ids_above_the_sample(self):
        records = call_records.CallRecords("/nonexistent")
        for dialled in ("1002", "9999", "1003"):
            records.add_line(acc_line(True, "200", dialled, dialled, DEMO.sip_username))
        entries = records.entries(DEMO.id)
        self.assertEqual([e["secondary"] for e in entries],
                         [staff_name(company.USERS[2])[1], "9999", staff_name(COLLEAGUE)[1]])
        ids = [e["id"] for e in entries]
        self.assertEqual(len(set(ids)), 3)
        self.assertEqual(ids, sorted(ids, reverse=True))
        self.assertGreater(min(ids), 50000)   # the sample history's ids end at 50000
        self.assertEqual(set(entries[0]), {"id", "answered", "dialout", "main", "secondary", "startAt",
                                           "lastAction", "isAbleToCreateContact"})
        # The detail page finds a call by id, only in its own user's history.
        self.assertEqual(records.entry(DEMO.id, ids[1]), entries[1])
        self.assertIsNone(records.entry(COLLEAGUE.id, ids[1]))
        self.assertIsNone(records.entry(DEMO.id, 1))


class FollowTest(unittest.TestCase):
    def test_follows_a_log_that_appears_and_grows(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "kamailio.log")
            records = call_records.CallRecords(path, poll_seconds=0.02)
            records.start()
            line = acc_line(True, "200", "1002", COLLEAGUE.sip_username, DEMO.sip_username)
            with open(path, "w") as log:
                log.write("start-up chatter\n" + line[:40])     # the line is not finished yet
                log.flush()
                time.sleep(0.2)
                self.assertEqual(records.entries(DEMO.id), [])
                log.write(line[40:])
                log.flush()
                deadline = time.monotonic() + 5
                while not records.entries(DEMO.id) and time.monotonic() < deadline:
                    time.sleep(0.02)
            self.assertEqual(len(records.entries(DEMO.id)), 1)
            self.assertEqual(len(records.entries(COLLEAGUE.id)), 1)


if __name__ == "__main__":
    unittest.main()

"""Self-test of the stand-in account server: starts the real server on a free
port over TLS (trusting its generated CA) and drives it like the client does.

Run: python3 -m unittest tools/standin/test_standin.py   (or run this file)
"""

import base64
import datetime
import http.client
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = os.path.normpath(os.path.join(HERE, "..", "..", "config", "service.conf"))
SIP_PORT = 5099


def read_config():
    values = {}
    with open(CONFIG, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.lstrip().startswith("#"):
                key, _, value = line.strip().partition("=")
                values[key] = value
    return values


def openssl_decrypt(cipher_b64, sip_username, iv_text):
    # The client's key: parts reversed, joined, three times over, first 32 characters.
    joined = "_".join(sip_username.split("_")[::-1])
    key = (joined * 3)[:32].encode("ascii")
    result = subprocess.run(
        ["openssl", "enc", "-d", "-aes-256-cbc", "-K", key.hex(), "-iv", iv_text.encode().hex()],
        input=base64.b64decode(cipher_b64), capture_output=True, check=True)
    return result.stdout.decode("utf-8")


class StandinTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.config = read_config()
        cls.tmp = tempfile.mkdtemp(prefix="standin-test-")
        cls.log_path = os.path.join(cls.tmp, "requests.jsonl")
        cls.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "standin.py"), "--port", "0", "--idp-port", "0",
             "--state-dir", os.path.join(cls.tmp, "state"), "--request-log", cls.log_path,
             "--config", CONFIG, "--sip-port", str(SIP_PORT)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = cls._read_ready_line()
        if not line.startswith("READY "):
            cls.tearDownClass()
            raise RuntimeError("stand-in did not start: %r" % line)
        cls.port = int(line.split()[1])
        # "READY <port> idp=<port>": the plain-HTTP listener (identity providers, provider's pages).
        cls.idp_port = int(line.split()[2].partition("=")[2])
        cls.ctx = ssl.create_default_context(cafile=os.path.join(cls.tmp, "state", "ca.pem"))

    @classmethod
    def _read_ready_line(cls):
        # Certificate generation can take a few seconds; give up after 60.
        result = []
        reader = threading.Thread(target=lambda: result.append(cls.proc.stdout.readline()))
        reader.daemon = True
        reader.start()
        reader.join(60)
        return result[0].strip() if result else ""

    @classmethod
    def tearDownClass(cls):
        cls.proc.send_signal(signal.SIGTERM)
        try:
            cls.proc.wait(10)
        except subprocess.TimeoutExpired:
            cls.proc.kill()
            cls.proc.wait()
        cls.proc.stdout.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.control("reset")

    # Helpers ------------------------------------------------------------------

    def request(self, method, path, body=None, cookie=None, basic=True, timeout=10):
        """Sends headers as the client does; returns (status, headers, body bytes)."""
        data = b"" if body is None else json.dumps(body, ensure_ascii=False,
                                                   separators=(",", ":")).encode("utf-8")
        headers = {"Content-Type": "application/json"}
        if basic:
            headers["Authorization"] = self.config["BASIC_CREDENTIAL"]
        headers["Origin"] = "127.0.0.1:%d" % self.port
        headers["User-Agent"] = "deviceInfo:desktop-windows ver:1.1.8"
        if cookie:
            headers["Cookie"] = cookie
        headers["Content-Length"] = str(len(data))
        conn = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.ctx,
                                           timeout=timeout)
        try:
            conn.request(method, path, body=data, headers=headers)
            response = conn.getresponse()
            return response.status, response.msg, response.read()
        finally:
            conn.close()

    def api(self, method, path, body=None, cookie=None):
        status, _, raw = self.request(method, path, body, cookie)
        return status, json.loads(raw)

    def control(self, action, body=None):
        conn = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.ctx, timeout=10)
        try:
            conn.request("POST", "/__control/" + action, body=json.dumps(body or {}))
            response = conn.getresponse()
            raw = response.read()
            self.assertEqual(response.status, 200, raw)
            return json.loads(raw)
        finally:
            conn.close()

    def login(self, email="demo@vantuai.example", password="password"):
        status, headers, raw = self.request("POST", "/api/mobile/login",
                                            {"email": email, "password": password})
        self.assertEqual(status, 200, raw)
        cookies = headers.get_all("Set-Cookie")
        # The client's combination: name=value of the first two lines.
        cookie = "".join(line.split(";")[0] + ";" for line in cookies[:2])
        return json.loads(raw)["data"], cookies, cookie

    # Sign-in ------------------------------------------------------------------

    def test_login_cookie_pair_and_sip_password(self):
        expected = {line.split()[0]: line.split()[1] for line in subprocess.run(
            [sys.executable, os.path.join(HERE, "standin.py"), "--print-sip-accounts"],
            capture_output=True, text=True, check=True).stdout.splitlines()}
        for email in ("demo@vantuai.example", "suzuki@vantuai.example"):
            with self.subTest(email=email):
                data, cookies, cookie = self.login(email)
                self.assertEqual(len(cookies), 2)
                self.assertTrue(cookies[0].startswith("XSRF-TOKEN="))
                self.assertTrue(cookies[1].startswith("vantuai_session="))
                self.assertGreaterEqual(len(data["sipUsername"]), 11)
                self.assertIn("_", data["sipUsername"])
                self.assertEqual((data["sipServer"], data["sipPort"]), ("127.0.0.1", SIP_PORT))
                clear = openssl_decrypt(data["sipPassword"], data["sipUsername"],
                                        self.config["SIP_PASSWORD_IV"])
                self.assertEqual(clear, expected[data["sipUsername"]])
                status, answer = self.api("POST", "/api/mobile/getPhoneNumber", cookie=cookie)
                self.assertEqual((status, answer["success"]), (200, True))

    def test_login_refused(self):
        cases = [
            ({"email": "demo@vantuai.example", "password": "wrong"}, True, 401,
             "Incorrect Email or Password"),
            ({"email": "nobody@vantuai.example", "password": "password"}, True, 401,
             "Incorrect Email or Password"),
            ({"email": "stopped@vantuai.example", "password": "password"}, True, 403,
             "Forbidden Account"),
            ({"email": "demo@vantuai.example"}, True, 422, "Invalid Data"),
            ({"email": "demo@vantuai.example", "password": "password"}, False, 401,
             "Invalid Authorization"),
        ]
        for body, basic, status, message in cases:
            with self.subTest(body=body, basic=basic):
                got_status, headers, raw = self.request("POST", "/api/mobile/login", body,
                                                        basic=basic)
                self.assertEqual(got_status, status)
                self.assertEqual(json.loads(raw), {"success": False, "message": message})
                self.assertIsNone(headers.get("Set-Cookie"))

    def test_sso_login(self):
        claims = base64.urlsafe_b64encode(b'{"email":"sato@vantuai.example"}').rstrip(b"=")
        apple_token = "eyJhbGciOiJub25lIn0." + claims.decode() + ".sig"
        self.control("sso-token", {"provider": "microsoft", "token": "ms-1", "email":
                                   "suzuki@vantuai.example"})
        cases = [("google", "demo-google-token", 200, "demo_vantu_1001"),
                 ("apple", apple_token, 200, "demo_vantu_1002"),
                 ("microsoft", "ms-1", 200, "demo_vantu_1003"),
                 ("microsoft", "unknown", 401, None),
                 ("Google", "demo-google-token", 422, None)]
        for provider, token, status, sip_user in cases:
            with self.subTest(provider=provider, token=token[:12]):
                got, answer = self.api("POST", "/api/mobile/ssoLogin",
                                       {"accesstoken": token, "provider": provider})
                self.assertEqual(got, status)
                self.assertEqual(answer["success"], sip_user is not None)
                if sip_user:
                    self.assertEqual(answer["data"]["sipUsername"], sip_user)

    # Sessions -----------------------------------------------------------------

    def test_unauthenticated(self):
        _, _, cookie = self.login()
        xsrf, session = cookie.rstrip(";").split(";")
        cases = [(None, 401), ("", 401), (session + ";", 401),
                 ("XSRF-TOKEN=forged;" + session + ";", 401), (cookie, 200),
                 ("%s; %s" % (session, xsrf), 200)]
        for sent, status in cases:
            with self.subTest(cookie=sent):
                got, answer = self.api("GET", "/api/mobile/staffOfflineStatus", cookie=sent)
                self.assertEqual(got, status)
                if status == 401:
                    self.assertEqual(answer, {"success": False, "message": "Unauthenticated"})
        self.assertEqual(self.control("expire-sessions")["expired"], 1)
        self.assertEqual(self.api("GET", "/api/mobile/staffOfflineStatus", cookie=cookie),
                         (401, {"success": False, "message": "Unauthenticated"}))
        _, _, fresh = self.login()
        self.assertEqual(self.api("GET", "/api/mobile/staffOfflineStatus", cookie=fresh)[0], 200)

    # Lists --------------------------------------------------------------------

    def directory_page(self, cookie, page):
        status, answer = self.api("POST", "/api/mobile/getDirectories",
                                  {"limit": 20, "page": str(page)}, cookie)
        self.assertEqual(status, 200, answer)
        return answer["data"]

    def test_directory(self):
        _, _, cookie = self.login()
        first = self.directory_page(cookie, 1)
        self.assertGreaterEqual(first["total"], 200)
        self.assertEqual(len(first["directory"]), 20)
        self.assertEqual({e["category"] for e in first["directory"]}, {"staffs", "contacts"})
        self.assertEqual(set(first["directory"][0]), {
            "id", "family_name", "family_name_kana", "given_name", "given_name_kana",
            "phone_numbers", "sublabel", "status", "category"})
        for count, sizes in ((45, [20, 20, 5, 0]), (0, [0])):
            with self.subTest(count=count):
                self.control("directory", {"count": count})
                pages = [self.directory_page(cookie, p) for p in range(1, len(sizes) + 1)]
                self.assertEqual([len(p["directory"]) for p in pages], sizes)
                self.assertEqual({p["total"] for p in pages}, {count})
        status, answer = self.api("POST", "/api/mobile/getDirectories", {"limit": 20,
                                                                         "page": "x"}, cookie)
        self.assertEqual((status, answer["message"]), (422, "Invalid Data"))

    def test_history_chain(self):
        _, _, cookie = self.login()
        url, pages, items = "/api/mobile/callHistory", 0, []
        while url:
            status, answer = self.api("GET", url, cookie=cookie)
            self.assertEqual(status, 200)
            pages += 1
            items += answer["data"]["items"]
            next_url = answer["data"]["next_page_url"]
            if next_url:
                prefix = "https://127.0.0.1:%d/api/mobile/callHistory?page=" % self.port
                self.assertTrue(next_url.startswith(prefix), next_url)
                url = next_url[len("https://127.0.0.1:%d" % self.port):]
            else:
                self.assertIsNone(next_url)
                url = None
        self.assertEqual((pages, len(items)), (5, 97))
        self.assertEqual(items[0]["startAt"], "2024-03-05 09:07:02")
        starts = [datetime.datetime.strptime(i["startAt"], "%Y-%m-%d %H:%M:%S") for i in items]
        self.assertEqual(starts, sorted(starts, reverse=True))
        self.assertEqual(len({i["id"] for i in items}), 97)
        self.control("history", {"count": 3, "last_next": "missing"})
        data = self.api("GET", "/api/mobile/callHistory", cookie=cookie)[1]["data"]
        self.assertEqual(len(data["items"]), 3)
        self.assertNotIn("next_page_url", data)

    def test_phone_numbers(self):
        _, _, cookie = self.login()
        for setting, numbers, names in (({}, 3, 3), ({"scenario_count": 2}, 3, 2),
                                        ({"count": 0, "scenario_count": 0}, 0, 0)):
            with self.subTest(setting=setting):
                self.control("phone-numbers", setting)
                data = self.api("POST", "/api/mobile/getPhoneNumber", cookie=cookie)[1]["data"]
                self.assertEqual((len(data["phone_numbers"]), len(data["scenario_names"])),
                                 (numbers, names))

    # Status and version ---------------------------------------------------------

    def test_online_status(self):
        _, _, cookie = self.login()
        _, _, other = self.login("sato@vantuai.example")
        path = "/api/mobile/staffOfflineStatus"
        self.assertEqual(self.api("GET", path, cookie=cookie)[1]["data"],
                         {"name": "着信可", "start_at": "", "end_at": ""})
        data = self.api("PATCH", path, {"duration": "60", "name": "会議中"}, cookie)[1]["data"]
        start, end = (datetime.datetime.strptime(data[k], "%Y-%m-%d %H:%M:%S")
                      for k in ("start_at", "end_at"))
        self.assertEqual((data["name"], end - start), ("会議中", datetime.timedelta(minutes=60)))
        self.assertEqual(self.api("GET", path, cookie=cookie)[1]["data"], data)
        self.assertEqual(self.api("GET", path, cookie=other)[1]["data"]["name"], "着信可")
        me = self.directory_page(cookie, 1)["directory"][0]
        self.assertEqual((me["id"], me["status"]), (1, "会議中"))
        for bad in ({"duration": "abc", "name": "会議中"}, {"duration": "30"}, {"duration": "0",
                                                                               "name": "外出中"}):
            with self.subTest(body=bad):
                self.assertEqual(self.api("PATCH", path, bad, cookie),
                                 (422, {"success": False, "message": "Invalid Data"}))
        self.assertEqual(self.api("DELETE", path, cookie=cookie)[1]["data"],
                         {"name": "着信可", "start_at": "", "end_at": ""})
        self.assertEqual(self.api("GET", path, cookie=cookie)[1]["data"]["name"], "着信可")

    def test_check_version(self):
        for info in ("OK", "ERROR", "2.0.0"):
            with self.subTest(versionInfo=info):
                self.control("version", {"versionInfo": info, "information": "更新 " + info})
                status, answer = self.api("GET", "/api/mobile/checkVersion")
                self.assertEqual(status, 200)
                self.assertEqual((answer["data"]["versionInfo"], answer["data"]["information"]),
                                 (info, "更新 " + info))
                self.assertIn("appleClientSecret", answer["data"])

    # Web pages ----------------------------------------------------------------

    def page(self, path, cookie, theme="light", method="GET", form=None):
        conn = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.ctx, timeout=10)
        headers = {"Authorization": self.config["BASIC_CREDENTIAL"], "theme": theme,
                   "Origin": "127.0.0.1:%d" % self.port}
        if cookie:
            headers["Cookie"] = cookie
        try:
            conn.request(method, path, body=form, headers=headers)
            response = conn.getresponse()
            return response.status, response.read().decode("utf-8")
        finally:
            conn.close()

    def test_web_pages(self):
        _, _, cookie = self.login()
        cases = [("/api/mobile/staff/1", "dark", 200, ["山田 太郎", 'data-theme="dark"']),
                 ("/api/mobile/contact/1", "light", 200, ["連絡先情報", 'data-theme="light"']),
                 ("/api/mobile/callHistory/50000", "light", 200, ["2024-03-05 09:07:02"]),
                 ("/desktop/contact/post", "light", 200, ["devizo://reload_contacts/"]),
                 ("/api/mobile/staff/99999", "light", 404, ['"success":false'])]
        for path, theme, status, needles in cases:
            with self.subTest(path=path):
                got, text = self.page(path, cookie, theme)
                self.assertEqual(got, status)
                for needle in needles:
                    self.assertIn(needle, text)
        self.assertEqual(self.page("/api/mobile/staff/1", None),
                         (401, '{"success":false,"message":"Unauthenticated"}'))
        status, text = self.page("/api/mobile/oauth-callback", None, method="POST",
                                 form="code=c0de.abc&state=x")
        self.assertEqual(status, 200)
        self.assertIn("<code>c0de.abc</code>", text)

    def test_provider_pages(self):
        """The provider's public pages on the plain-HTTP listener, each under the path of its
        configured address, without any credential; other paths are not found."""
        cases = [(self.config["TERMS_URL"], 200, "ヴァントゥAIサービス利用規約"),
                 (self.config["PROVIDER_SITE_URL"], 200, "<title>ヴァントゥAI</title>"),
                 (self.config["PROVIDER_CONTACT_URL"], 200, "<title>お問い合わせ</title>"),
                 ("https://www.vantuai.example/contactx", 404, "")]
        for address, status, needle in cases:
            with self.subTest(address=address):
                path = urllib.parse.urlsplit(address).path or "/"
                conn = http.client.HTTPConnection("127.0.0.1", self.idp_port, timeout=10)
                try:
                    conn.request("GET", path)
                    response = conn.getresponse()
                    text = response.read().decode("utf-8")
                finally:
                    conn.close()
                self.assertEqual(response.status, status)
                self.assertIn(needle, text)

    # Faults and request log -------------------------------------------------------

    def test_faults(self):
        _, _, cookie = self.login()
        path = "/api/mobile/getPhoneNumber"

        def broken_json(raw):
            with self.assertRaises(ValueError):
                json.loads(raw)

        cases = [
            ("http500", 500, lambda raw: self.assertEqual(
                json.loads(raw), {"success": False, "message": "Internal Error"})),
            ("html", 200, lambda raw: self.assertIn(b"<html>", raw)),
            ("malformed", 200, broken_json),
            ("unauthenticated", 401, lambda raw: self.assertEqual(
                json.loads(raw)["message"], "Unauthenticated")),
        ]
        for kind, status, check in cases:
            with self.subTest(kind=kind):
                self.control("fault", {"path": path, "kind": kind, "count": 1})
                got, _, raw = self.request("POST", path, cookie=cookie)
                self.assertEqual(got, status)
                check(raw)
                self.assertEqual(self.request("POST", path, cookie=cookie)[0], 200)  # count used
        with self.subTest(kind="console_unauthorized"):
            page = "/api/mobile/staff/1"
            self.control("fault", {"path": page, "kind": "console_unauthorized", "count": 1})
            status, text = self.page(page, cookie, "light")
            self.assertEqual(status, 200)
            self.assertIn("console.log('unauthorized", text)
            self.assertIn("社員情報", text)
            self.assertNotIn("console.log", self.page(page, cookie, "light")[1])  # count used
        with self.subTest(kind="drop"):
            self.control("fault", {"path": path, "kind": "drop"})
            with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
                self.request("POST", path, cookie=cookie)
            self.control("fault", {"path": path, "kind": "none"})
        with self.subTest(kind="cut"):
            self.control("fault", {"path": path, "kind": "cut", "count": 1})
            with self.assertRaises((http.client.IncompleteRead, ConnectionError, ssl.SSLError)):
                self.request("POST", path, cookie=cookie)
        with self.subTest(kind="oversize"):
            self.control("fault", {"path": path, "kind": "oversize", "count": 1})
            got, _, raw = self.request("POST", path, cookie=cookie)
            self.assertEqual((got, len(raw)), (200, 2 * 1024 * 1024))
            self.assertTrue(json.loads(raw)["success"])
        with self.subTest(kind="foreign_next"):
            history = "/api/mobile/callHistory"
            self.control("fault", {"path": history, "kind": "foreign_next", "host": "elsewhere.example:8443",
                                   "count": 1})
            got, _, raw = self.request("GET", history, cookie=cookie)
            self.assertEqual(json.loads(raw)["data"]["next_page_url"],
                             "https://elsewhere.example:8443/api/mobile/callHistory?page=2")
            self.assertEqual(len(json.loads(raw)["data"]["items"]), 20)
        with self.subTest(kind="delay"):
            self.control("fault", {"path": path, "kind": "delay", "seconds": 5})
            with self.assertRaises(socket.timeout):
                self.request("POST", path, cookie=cookie, timeout=0.5)
            # Other paths are served while the delayed request still sleeps.
            self.assertEqual(self.request("GET", "/api/mobile/checkVersion")[0], 200)

    def test_fault_on_one_page(self):
        # A fault with `page` hits the requests for that page only, whatever order they come in.
        _, _, cookie = self.login()
        path = "/api/mobile/getDirectories"
        self.control("fault", {"path": path, "kind": "http500", "page": 2, "count": 2})
        statuses = [self.request("POST", path, {"limit": 20, "page": page}, cookie)[0]
                    for page in ("3", "2", "1", "2", "2")]
        self.assertEqual(statuses, [200, 500, 200, 500, 200])

    def test_request_log_records_what_was_sent(self):
        _, _, cookie = self.login()
        self.request("GET", "/api/mobile/callHistory?page=2", cookie=cookie)
        self.request("GET", "/api/mobile/checkVersion")
        self.request("PATCH", "/api/mobile/staffOfflineStatus",
                     {"duration": "60", "name": "会議中"}, cookie)
        with open(self.log_path, encoding="utf-8") as f:
            history, version, patch = [json.loads(line) for line in f.read().splitlines()[-3:]]
        self.assertEqual((history["method"], history["path"], history["body"]),
                         ("GET", "/api/mobile/callHistory?page=2", ""))
        self.assertEqual([name for name, _ in history["headers"]],
                         ["Host", "Accept-Encoding", "Content-Type", "Authorization", "Origin",
                          "User-Agent", "Cookie", "Content-Length"])
        self.assertIn(["Cookie", cookie], history["headers"])
        self.assertNotIn("Cookie", [name for name, _ in version["headers"]])
        self.assertEqual(patch["body"], '{"duration":"60","name":"会議中"}')
        with open(self.log_path, encoding="utf-8") as f:
            self.assertNotIn("/__control/", f.read())


class DirectorySizeTest(unittest.TestCase):
    """--directory-size: a large company for the demo and the benchmark, the sample company first."""

    def print_directory(self, size):
        out = subprocess.run([sys.executable, os.path.join(HERE, "standin.py"), "--print-directory",
                              "--directory-size", str(size)], capture_output=True, text=True, check=True)
        return json.loads(out.stdout)

    def test_large_company(self):
        sys.path.insert(0, HERE)
        import company
        entries = self.print_directory(3000)
        self.assertEqual(len(entries), 3000)
        self.assertEqual(entries[:company.DEFAULT_DIRECTORY], company.directory(company.DEFAULT_DIRECTORY))
        keys = {(e["category"], e["id"]) for e in entries}
        self.assertEqual(len(keys), 3000)
        staff = [e for e in entries if e["category"] == "staffs"]
        contacts = [e for e in entries if e["category"] == "contacts"]
        self.assertEqual((len(staff), len(contacts)), (1200, 1800))
        katakana = lambda text: all("\u30a1" <= c <= "\u30fc" for c in text)
        self.assertTrue(all(katakana(e["family_name_kana"]) and katakana(e["given_name_kana"]) for e in entries))
        self.assertTrue(any(e["family_name"].isascii() for e in entries))
        departments = {e["sublabel"] for e in staff}
        self.assertIn("営業部第二課", departments)
        self.assertGreater(len(departments), 40)
        self.assertGreater(len({e["sublabel"] for e in contacts}), 100)
        # Extension numbers stay unique, so every colleague can be dialled by the directory name.
        self.assertEqual(len({e["phone_numbers"][0] for e in staff}), len(staff))

    def test_size_survives_reset(self):
        sys.path.insert(0, HERE)
        from server_state import ServerState
        state = ServerState(directory_size=45)
        state.update_setting("directory", {"count": 3})
        state.reset()
        self.assertEqual(state.setting("directory")["count"], 45)


if __name__ == "__main__":
    unittest.main()

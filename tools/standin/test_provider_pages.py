"""The provider's public pages on the stand-in's plain-HTTP listener: one page under the
configured path of each address in config/service.conf, without any credential."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from service_config import load_service_config  # noqa: E402


class ProviderPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.config = load_service_config()
        cls.tmp = tempfile.mkdtemp(prefix="provider-pages-test-")
        cls.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "standin.py"), "--port", "0", "--idp-port", "0",
             "--state-dir", os.path.join(cls.tmp, "state")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        result = []
        reader = threading.Thread(target=lambda: result.append(cls.proc.stdout.readline()), daemon=True)
        reader.start()
        reader.join(60)
        words = result[0].split() if result else []
        if len(words) < 3 or words[0] != "READY":
            cls.tearDownClass()
            raise RuntimeError("stand-in did not start: %r" % result)
        cls.base = "http://127.0.0.1:%s" % words[2].split("=")[1]
        cls.direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))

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

    def fetch(self, path):
        try:
            with self.direct.open(self.base + path, timeout=10) as page:
                return page.status, page.read().decode("utf-8")
        except urllib.error.HTTPError as e:
            return e.code, ""

    def test_each_configured_page(self):
        for key, title in (("TERMS_URL", "ヴァントゥAIサービス利用規約"),
                           ("PROVIDER_SITE_URL", "<title>ヴァントゥAI</title>"),
                           ("PROVIDER_CONTACT_URL", "お問い合わせ")):
            with self.subTest(key=key):
                path = urllib.parse.urlsplit(self.config[key]).path or "/"
                status, text = self.fetch(path)
                self.assertEqual(status, 200)
                self.assertIn(title, text)

    def test_other_paths_are_not_found(self):
        status, _ = self.fetch("/terms/../private")
        self.assertEqual(status, 404)
        status, _ = self.fetch("/contactx")
        self.assertEqual(status, 404)


if __name__ == "__main__":
    unittest.main()

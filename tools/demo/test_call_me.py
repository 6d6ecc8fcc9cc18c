"""What call-me reads from sipp's message trace: the final status of its INVITE and the target of a
transfer (tools/demo/call-me)."""

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader("call_me", os.path.join(HERE, "call-me"))
_spec = importlib.util.spec_from_loader("call_me", _loader)
call_me = importlib.util.module_from_spec(_spec)
_loader.exec_module(call_me)

# Blocks as sipp's -trace_msg writes them.
INVITE_SENT = ("----------------------------------------------- 2026-12-12 22:31:19.1\n"
               "UDP message sent (900 bytes):\n\nINVITE sip:1001@127.0.0.1:5060 SIP/2.0\n"
               "Via: SIP/2.0/UDP 127.0.0.1:5094;branch=z9hG4bK-1\n\n")


def received(start_line, *headers):
    return ("----------------------------------------------- 2026-12-12 22:31:19.2\n"
            "UDP message received [400] bytes :\n\n%s\n%s\n\n" % (start_line, "\n".join(headers)))


class TraceTest(unittest.TestCase):
    def read(self, function, text):
        with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as f:
            f.write(text)
        try:
            return function(f.name)
        finally:
            os.unlink(f.name)

    def test_final_status(self):
        cases = [
            ("answered", INVITE_SENT + received("SIP/2.0 100 Trying") + received("SIP/2.0 200 OK"),
             ("200", "OK")),
            ("busy", INVITE_SENT + received("SIP/2.0 180 Ringing") + received("SIP/2.0 486 Busy here"),
             ("486", "Busy here")),
            ("no final answer yet", INVITE_SENT + received("SIP/2.0 100 Trying"), None),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.read(call_me.final_status, text), expected)
        self.assertIsNone(call_me.final_status("/nonexistent/messages.log"))

    def test_refer_target(self):
        refer = "REFER sip:0920826727@127.0.0.1:5094 SIP/2.0"
        cases = [
            ("blind", received(refer, "Refer-To: <sip:1002@127.0.0.1:5060>"), ("1002", "")),
            ("blind, compact form and display name",
             received(refer, 'r: "佐藤 花子" <sip:1002@127.0.0.1:5060;transport=udp>'), ("1002", "")),
            ("attended",
             received(refer, "Refer-To: <sip:demo_vantu_1002@127.0.0.1:40000?Replaces=abc%40host%3Bto-tag%3D1"
                             "%3Bfrom-tag%3D2>"),
             ("demo_vantu_1002", "abc@host;to-tag=1;from-tag=2")),
            ("no REFER", INVITE_SENT + received("SIP/2.0 200 OK"), None),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.read(call_me.refer_target, text), expected)


if __name__ == "__main__":
    unittest.main()

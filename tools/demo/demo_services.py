#!/usr/bin/env python3
"""The demo's services on 127.0.0.1, started together and stopped together.

  - kamailio (tools/sip) with the company's SIP accounts, their extensions (1001, 1002, ...) and
    the test number 9999; its log carries the accounting lines of every call;
  - the stand-in account server (tools/standin), which follows that log for the call history;
  - 佐藤 花子 (extension 1002): baresip signed in as her account, answering every call by itself
    with a short chime and then echoing what it hears; it takes holds, key tones and transfers as
    any softphone does;
  - the test number 9999: baresip answering with a steady 440 Hz tone.

Usage: demo_services.py --workdir DIR [--http-port 8443] [--sip-port 5060] [--directory-size N]
                        [--latency-ms N]
Prints "READY sip=<port> http=<port> idp=<port>" once everything answers, or "FAILED <reason>" and exits.
Writes DIR/services.json (ports, demo accounts) for tools/demo/call-me. SIGTERM or SIGINT stops
every process it started, each by its PID.
"""

import argparse
import json
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "standin"))

import company                  # noqa: E402
from chime import write_announcement  # noqa: E402
from baresip_far_end import BaresipFarEnd  # noqa: E402
from ports import free_port     # noqa: E402

TEST_NUMBER = "9999"
COLLEAGUE_EMAIL = "sato@vantuai.example"
DEMO_EMAIL = "demo@vantuai.example"


class Services:
    def __init__(self, workdir):
        self.workdir = workdir
        self.processes = []     # (name, Popen), in start order

    def path(self, name):
        return os.path.join(self.workdir, name)

    def start(self, name, argv, stdout_name, stderr_name):
        # Each start begins new files (the stand-in reads kamailio's log from its first line). One
        # file for both outputs when the names agree: two handles would overwrite each other.
        with open(self.path(stdout_name), "w") as out:
            if stderr_name == stdout_name:
                err = subprocess.STDOUT
            else:
                err = open(self.path(stderr_name), "w")
            process = subprocess.Popen(argv, stdout=out, stderr=err, stdin=subprocess.DEVNULL, cwd=ROOT)
            if err is not subprocess.STDOUT:
                err.close()
        self.processes.append((name, process))
        return process

    def wait_ready(self, name, process, stdout_name, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            with open(self.path(stdout_name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            if "\nREADY" in "\n" + text:
                return
            if "\nFAILED" in "\n" + text or process.poll() is not None:
                break
            time.sleep(0.1)
        raise RuntimeError("%s did not start (see %s)" % (name, self.path(stdout_name)))

    def stop(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()     # SIGTERM to that PID only
        for name, process in reversed(self.processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(5)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--http-port", type=int, default=8443, help="account server port, 0 picks one")
    ap.add_argument("--sip-port", type=int, default=5060, help="kamailio's UDP port, 0 picks one")
    ap.add_argument("--idp-port", type=int, default=8444,
                    help="the stand-in identity providers' HTTP port (single sign-on), 0 picks one")
    ap.add_argument("--directory-size", type=int, default=company.DEFAULT_DIRECTORY)
    ap.add_argument("--latency-ms", type=int, default=0,
                    help="delay the stand-in adds to every answer (a network's round trip)")
    args = ap.parse_args()

    workdir = os.path.abspath(args.workdir)
    os.makedirs(workdir, exist_ok=True)
    services = Services(workdir)
    if os.path.exists(services.path("services.json")):
        os.remove(services.path("services.json"))     # left by a demo that was killed
    far_ends = []

    def stop(*_):
        for far_end in far_ends:
            far_end.stop_control()
        services.stop()
        # call-me finds the running demo through this file.
        if os.path.exists(services.path("services.json")):
            os.remove(services.path("services.json"))
        sys.exit(0)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    try:
        sip_port = args.sip_port or free_port()
        test_port = free_port()
        with open(services.path("sip-accounts"), "w") as f:
            f.writelines("%s %s\n" % (u.sip_username, u.sip_password) for u in company.USERS)
        with open(services.path("extensions"), "w") as f:
            f.writelines("%s %s\n" % e for e in company.extensions())
        kamailio = services.start("kamailio", [
            sys.executable, os.path.join(ROOT, "tools/sip/kamailio_run.py"), "--port", str(sip_port),
            "--workdir", services.path("kamailio"), "--users", services.path("sip-accounts"),
            "--extensions", services.path("extensions"),
            "--route", "%s=sip:%s@127.0.0.1:%d" % (TEST_NUMBER, TEST_NUMBER, test_port)],
            "kamailio.out", "kamailio.log")
        services.wait_ready("kamailio", kamailio, "kamailio.out", 30)

        standin = services.start("stand-in", [
            sys.executable, os.path.join(ROOT, "tools/standin/standin.py"),
            "--port", str(args.http_port), "--idp-port", str(args.idp_port),
            "--state-dir", services.path("standin"),
            "--request-log", services.path("standin-requests.jsonl"),
            "--sip-server", "127.0.0.1", "--sip-port", str(sip_port),
            "--directory-size", str(args.directory_size), "--latency-ms", str(args.latency_ms),
            "--call-accounting", services.path("kamailio.log")],
            "standin.out", "standin.out.err")
        # The first start generates the test CA and the server certificate.
        services.wait_ready("the stand-in account server", standin, "standin.out", 90)
        with open(services.path("standin.out")) as f:
            words = f.read().split()
            http_port = int(words[1])
            idp_port = int(words[2][len("idp="):])

        announcement = write_announcement(services.path("announcement.wav"))
        colleague = company.find_user_by_email(COLLEAGUE_EMAIL)
        sato = BaresipFarEnd(services, "colleague", sip_port)
        sato.account = '"%s" <sip:%s@127.0.0.1:%d>;auth_pass=%s;answermode=auto;regint=600' % (
            colleague.name, colleague.sip_username, sip_port, colleague.sip_password)
        sato.announce_then_echo(announcement)
        far_ends.append(sato)
        tone = BaresipFarEnd(services, "test-number", sip_port, listen_port=test_port)
        # No registration: kamailio's static route sends 9999 to this port.
        tone.account = "<sip:%s@127.0.0.1:%d>;regint=0;answermode=auto" % (TEST_NUMBER, test_port)
        tone.source = "ausine,440"
        far_ends.append(tone)
        for far_end in far_ends:
            far_end.start()
        for far_end in far_ends:
            far_end.wait_ready()
    except (RuntimeError, OSError) as e:
        print("FAILED %s" % e, flush=True)
        services.stop()
        return 1

    demo = company.find_user_by_email(DEMO_EMAIL)
    info = {"sip_port": sip_port, "http_port": http_port, "idp_port": idp_port, "test_number": TEST_NUMBER,
            "demo_user": demo.sip_username, "demo_extension": company.extension(company.USERS.index(demo)),
            "colleague_extension": company.extension(company.USERS.index(colleague)),
            "colleague_name": colleague.name,
            "pids": {name: p.pid for name, p in services.processes}}
    with open(services.path("services.json"), "w") as f:
        json.dump(info, f, ensure_ascii=False, indent=1)
    print("READY sip=%d http=%d idp=%d" % (sip_port, http_port, idp_port), flush=True)
    while True:
        for far_end in far_ends:
            far_end.serve(0.2 / len(far_ends))
        for name, process in services.processes:
            if process.poll() is not None:
                print("demo_services: %s ended (exit %s)" % (name, process.returncode),
                      file=sys.stderr, flush=True)
                stop()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Start kamailio as the local registrar/proxy of the SIP test bed.

Renders kamailio.cfg.in into WORKDIR, then replaces this process with
kamailio running in the foreground (-DD -E), so the PID that started this
script is kamailio's main process and stopping that PID stops the server.
A forked helper probes the server with OPTIONS and prints "READY <port>" on
stdout once it answers, or "FAILED <reason>" if it does not within the
timeout.

Example:
  kamailio_run.py --port 5070 --user 1001:secret --user 1002:pw2 \
      --route 9000=sip:9000@127.0.0.1:5090 --workdir /tmp/kam
"""

import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATE = os.path.join(HERE, "kamailio.cfg.in")
MODULE_DIRS = [
    "/usr/lib/x86_64-linux-gnu/kamailio/modules/",
    "/usr/lib/aarch64-linux-gnu/kamailio/modules/",
    "/usr/lib/kamailio/modules/",
    "/usr/local/lib64/kamailio/modules/",
    "/usr/local/lib/kamailio/modules/",
]
# SIP user names and passwords end up inside a double-quoted string of the
# kamailio config: keep them to characters that need no escaping.
USER_RE = re.compile(r"^[A-Za-z0-9._~+\-]+$")
PASSWORD_RE = re.compile(r"^[^\"\\\s$]+$")


def fail(message):
    sys.stderr.write("kamailio_run: %s\n" % message)
    sys.exit(2)


def parse_user(text, origin):
    user, sep, password = text.partition(":")
    if not sep:
        # "user password" (users file) form
        parts = text.split()
        if len(parts) != 2:
            fail("%s: expected 'user password' or 'user:password', got %r" % (origin, text))
        user, password = parts
    if not USER_RE.match(user):
        fail("%s: invalid user name %r" % (origin, user))
    if not PASSWORD_RE.match(password):
        fail("%s: password of %r contains quotes, backslashes, blanks or '$'" % (origin, user))
    return user, password


def parse_route(text):
    user, sep, target = text.partition("=")
    if not sep or not USER_RE.match(user) or not re.match(r"^sips?:[^\"\\\s$]+$", target):
        fail("--route: expected user=sip:uri, got %r" % text)
    return user, target


def find_module_dir():
    for d in MODULE_DIRS:
        if os.path.exists(os.path.join(d, "tm.so")):
            return d
    fail("kamailio modules not found in %s" % ", ".join(MODULE_DIRS))


def parse_extension(text, origin):
    number, sep, user = text.partition("=")
    if not sep:
        parts = text.split()     # "number user" (extensions file) form
        if len(parts) != 2:
            fail("%s: expected 'number user' or 'number=user', got %r" % (origin, text))
        number, user = parts
    if not number.isdigit() or not USER_RE.match(user):
        fail("%s: expected a digit number and a user name, got %r" % (origin, text))
    return number, user


def read_lines(path, parse):
    """Parsed non-comment lines of a file given on the command line."""
    try:
        with open(path, encoding="utf-8") as f:
            return [parse(line.strip(), "%s:%d" % (path, n)) for n, line in enumerate(f, 1)
                    if line.strip() and not line.strip().startswith("#")]
    except OSError as e:
        fail("cannot read %s: %s" % (path, e))


def render(port, users, routes, workdir, extensions=(), listen="127.0.0.1"):
    with open(TEMPLATE, encoding="utf-8") as f:
        text = f.read()
    user_lines = "\n".join('\t$sht(users=>%s) = "%s";' % u for u in users) or "\t# no users"
    route_lines = "\n".join('\t$sht(routes=>%s) = "%s";' % r for r in routes) or "\t# no routes"
    extension_lines = ("\n".join('\t$sht(extensions=>%s) = "%s";' % e for e in extensions)
                       or "\t# no extensions")
    text = (text.replace("@PORT@", str(port))
                .replace("@LISTEN@", listen)
                .replace("@WORKDIR@", workdir)
                .replace("@MPATH@", find_module_dir())
                .replace("@USERS@", user_lines)
                .replace("@ROUTES@", route_lines)
                .replace("@EXTENSIONS@", extension_lines))
    path = os.path.join(workdir, "kamailio.cfg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def probe(port, timeout, host="127.0.0.1"):
    """True once kamailio answers an OPTIONS to itself with 200."""
    deadline = time.monotonic() + timeout
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((host, 0))
    local = sock.getsockname()[1]
    sock.settimeout(0.2)
    call_id = uuid.uuid4().hex
    cseq = 0
    while time.monotonic() < deadline:
        cseq += 1
        branch = "z9hG4bK" + uuid.uuid4().hex
        msg = ("OPTIONS sip:{h}:{p} SIP/2.0\r\n"
               "Via: SIP/2.0/UDP {h}:{l};branch={b};rport\r\n"
               "Max-Forwards: 70\r\n"
               "From: <sip:probe@{h}:{l}>;tag=probe\r\n"
               "To: <sip:{h}:{p}>\r\n"
               "Call-ID: {c}\r\n"
               "CSeq: {n} OPTIONS\r\n"
               "Content-Length: 0\r\n\r\n").format(h=host, p=port, l=local, b=branch, c=call_id, n=cseq)
        try:
            sock.sendto(msg.encode(), (host, port))
            data, _ = sock.recvfrom(4096)
            if data.startswith(b"SIP/2.0 200"):
                sock.close()
                return True
        except OSError:
            time.sleep(0.1)  # connection refused / timeout: not up yet
    sock.close()
    return False


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, required=True, help="UDP port on the listen address")
    ap.add_argument("--listen", default="127.0.0.1",
                    help="IPv4 address to listen on (default 127.0.0.1)")
    ap.add_argument("--users", help="file with lines 'user password' (# comments allowed)")
    ap.add_argument("--user", action="append", default=[], help="user:password, repeatable")
    ap.add_argument("--route", action="append", default=[],
                    help="user=sip:uri static contact for a peer that does not register, repeatable")
    ap.add_argument("--extensions", help="file with lines 'number user': internal numbers of accounts")
    ap.add_argument("--extension", action="append", default=[],
                    help="number=user: calls to the number ring that account, repeatable")
    ap.add_argument("--workdir", required=True, help="directory for config, pid file and runtime files")
    ap.add_argument("--auth-invite", action="store_true",
                    help="challenge INVITEs from known accounts (407)")
    ap.add_argument("--debug", action="store_true", help="log every request and reply")
    ap.add_argument("--ready-timeout", type=float, default=15.0)
    ap.add_argument("--kamailio", default=shutil.which("kamailio") or "/usr/sbin/kamailio")
    args = ap.parse_args()

    if not 1 <= args.port <= 65535:
        fail("invalid port %d" % args.port)
    users = [parse_user(u, "--user") for u in args.user]
    if args.users:
        users += read_lines(args.users, parse_user)
    routes = [parse_route(r) for r in args.route]
    extensions = [parse_extension(e, "--extension") for e in args.extension]
    if args.extensions:
        extensions += read_lines(args.extensions, parse_extension)

    workdir = os.path.abspath(args.workdir)
    rundir = os.path.join(workdir, "run")
    os.makedirs(rundir, exist_ok=True)
    if not re.match(r"^\d{1,3}(\.\d{1,3}){3}$", args.listen):
        fail("--listen: expected an IPv4 address, got %r" % args.listen)
    cfg = render(args.port, users, routes, workdir, extensions, args.listen)

    cmd = [args.kamailio, "-DD", "-E", "-f", cfg,
           "-P", os.path.join(workdir, "kamailio.pid"),
           "-Y", rundir, "-w", workdir,
           "-m", "32", "-M", "4"]
    if args.auth_invite:
        cmd += ["-A", "AUTH_INVITE"]
    if args.debug:
        cmd += ["-A", "WITH_DEBUG"]

    # Check the config first so a template error is reported clearly; its
    # chatter goes to stderr so stdout carries only READY/FAILED and
    # kamailio's own start-up lines.
    check = subprocess.run([args.kamailio, "-c", "-f", cfg] + cmd[cmd.index("-m"):],
                           stdout=sys.stderr, stderr=sys.stderr)
    if check.returncode != 0:
        print("FAILED config check", flush=True)
        sys.exit(1)

    sys.stdout.flush()
    server_pid = os.getpid()
    first = os.fork()
    if first == 0:
        # The probe runs in a grandchild: kamailio's main process stops when
        # any child of its own exits, so the probe must not be its child.
        if os.fork() != 0:
            os._exit(0)
        ok = probe(args.port, args.ready_timeout, args.listen)
        try:
            os.kill(server_pid, 0)
            alive = True
        except OSError:
            alive = False
        if ok and alive:
            sys.stdout.write("READY %d\n" % args.port)
        else:
            sys.stdout.write("FAILED not answering on %s:%d\n" % (args.listen, args.port))
        sys.stdout.flush()
        os._exit(0)
    os.waitpid(first, 0)
    os.execv(args.kamailio, cmd)


if __name__ == "__main__":
    main()

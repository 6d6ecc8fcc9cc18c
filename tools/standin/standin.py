#!/usr/bin/env python3
"""Local stand-in for the service's account server (HTTPS, 127.0.0.1 only).

Usage: python3 tools/standin/standin.py --port N [--host 127.0.0.1] [--state-dir DIR]
           [--request-log FILE] [--config FILE] [--sip-port 5060] [--directory-size N]
           [--call-accounting FILE]
       python3 tools/standin/standin.py --print-sip-accounts
       python3 tools/standin/standin.py --print-extensions
       python3 tools/standin/standin.py --print-directory [--directory-size N]
Prints "READY <port>" (with --idp-port: "READY <port> idp=<port>") on stdout once it
accepts connections. See README.md.
"""

import argparse
import ipaddress
import json
import os
import signal
import ssl
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import company                                          # noqa: E402
from account_api import AccountApi                      # noqa: E402
from call_records import CallRecords                    # noqa: E402
from control_api import ControlApi                      # noqa: E402
from http_handler import App, PlainServer, StandinServer  # noqa: E402
from identity_provider import IdentityProvider          # noqa: E402
from request_log import RequestLog                      # noqa: E402
from server_state import ServerState                    # noqa: E402
from service_config import DEFAULT_PATH, ConfigError, load_service_config  # noqa: E402
from tls_files import ensure_certificates               # noqa: E402
from web_pages import WebPages                          # noqa: E402
from provider_pages import ProviderPages                # noqa: E402

DEFAULT_STATE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "state")


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Local stand-in account server (HTTPS).")
    parser.add_argument("--port", type=int, help="port to listen on; 0 picks a free one "
                        "(default: the port of DEFAULT_SERVER_ADDR)")
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to bind")
    parser.add_argument("--state-dir", default=DEFAULT_STATE_DIR,
                        help="where the test CA and server certificate live")
    parser.add_argument("--request-log", help="append every request as a JSON line here")
    parser.add_argument("--config", default=DEFAULT_PATH, help="service.conf to read")
    parser.add_argument("--sip-server", default="127.0.0.1", help="sipServer handed out at login")
    parser.add_argument("--sip-port", type=int, default=5060, help="sipPort handed out at login")
    parser.add_argument("--session-lifetime", type=int, default=7200, help="seconds")
    parser.add_argument("--print-sip-accounts", action="store_true",
                        help="print \"user password\" per SIP account and exit")
    parser.add_argument("--print-extensions", action="store_true",
                        help="print \"extension user\" per SIP account and exit")
    parser.add_argument("--call-accounting", metavar="FILE",
                        help="follow the SIP server's accounting log and add its calls to the history")
    parser.add_argument("--directory-size", type=int, default=company.DEFAULT_DIRECTORY,
                        help="directory entries served (default %d, the sample company)"
                        % company.DEFAULT_DIRECTORY)
    parser.add_argument("--print-directory", action="store_true",
                        help="print the directory (--directory-size entries) as one JSON array and exit")
    parser.add_argument("--idp-port", type=int,
                        help="plain-HTTP port of the stand-in identity providers (Google, Microsoft, "
                        "Apple); 0 picks a free one; none: no identity providers")
    parser.add_argument("--latency-ms", type=int, default=0,
                        help="delay added to every answer, as over a network with this round trip "
                        "(default 0)")
    parser.add_argument("--verbose", action="store_true", help="access log on stderr")
    return parser.parse_args(argv)


def default_port(config):
    host, _, port = config["DEFAULT_SERVER_ADDR"].rpartition(":")
    return int(port) if host and port.isdigit() else 8443


def main(argv=None):
    args = parse_args(argv)
    if args.print_sip_accounts:
        for user in company.USERS:
            print("%s %s" % (user.sip_username, user.sip_password))
        return 0
    if args.print_extensions:
        for number, user in company.extensions():
            print("%s %s" % (number, user))
        return 0
    if args.directory_size < 0:
        print("standin: --directory-size must not be negative", file=sys.stderr)
        return 2
    if args.latency_ms < 0:
        print("standin: --latency-ms must not be negative", file=sys.stderr)
        return 2
    if args.print_directory:
        json.dump(company.directory(args.directory_size), sys.stdout, ensure_ascii=False)
        print()
        return 0
    try:
        config = load_service_config(args.config)
    except ConfigError as e:
        print("standin: %s" % e, file=sys.stderr)
        return 2
    try:
        if not ipaddress.ip_address(args.host).is_loopback:
            raise ValueError
    except ValueError:
        print("standin: --host must be a loopback address, got %r" % args.host, file=sys.stderr)
        return 2
    port = default_port(config) if args.port is None else args.port

    ca_cert, server_cert, server_key = ensure_certificates(args.state_dir)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(server_cert, server_key)

    state = ServerState(args.session_lifetime, args.directory_size)
    # Placeholder for the port until the socket is bound (port 0 picks one).
    call_records = None
    if args.call_accounting:
        call_records = CallRecords(args.call_accounting)
        call_records.start()
    account = AccountApi(config, state, args.sip_server, args.sip_port, None, call_records)
    identity = IdentityProvider(config, state)
    routes = account.routes() + WebPages(state, call_records).routes() + ControlApi(state, identity).routes()
    request_log = RequestLog(args.request_log)
    app = App(routes, state, request_log, config["BASIC_CREDENTIAL"], account.session_of, args.verbose,
              args.latency_ms)
    idp_server = None
    try:
        server = StandinServer((args.host, port), context, app)
        if args.idp_port is not None:
            # Same state, faults and request log; the control interface stays on the HTTPS port. The
            # provider's public pages are served here too (plain HTTP, as a system browser opens them
            # without the stand-in's test CA).
            idp_app = App(identity.routes() + ProviderPages(config).routes(), state, request_log, config["BASIC_CREDENTIAL"],
                          account.session_of, args.verbose, args.latency_ms)
            idp_server = PlainServer((args.host, args.idp_port), idp_app)
    except OSError as e:
        print("standin: cannot listen on %s: %s" % (args.host, e.strerror), file=sys.stderr)
        return 1
    bound_port = server.server_address[1]
    if idp_server is not None:
        threading.Thread(target=idp_server.serve_forever, kwargs={"poll_interval": 0.2},
                         daemon=True).start()
        print("standin: identity providers http://%s:%d/" % (args.host, idp_server.server_address[1]),
              file=sys.stderr)
    account.default_host = "%s:%d" % (args.host, bound_port)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if idp_server is None:
        print("READY %d" % bound_port, flush=True)
    else:
        print("READY %d idp=%d" % (bound_port, idp_server.server_address[1]), flush=True)
    print("standin: https://%s:%d/ (CA %s)" % (args.host, bound_port, ca_cert), file=sys.stderr)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

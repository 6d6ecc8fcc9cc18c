"""HTTPS (and, for the identity providers, plain HTTP) request handling: TLS per connection, request log, fault injection,
route dispatch with the Basic-credential and session checks.

ThreadingHTTPServer runs one handler per connection on its own thread, so a
delayed answer never holds up other requests.
"""

import json
import socket
import socketserver
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from account_api import fail, unauthenticated
from control_api import PREFIX as CONTROL_PREFIX
from routing import Request, Response, find_route, html_response, json_response

_HTML_FAULT = ("<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head>"
               "<body><h1>502 Bad Gateway</h1><hr><p>nginx</p></body></html>")
_MALFORMED_FAULT = b'{"success":true,"message":"Success","data":{"items":[{"id":1,'
# "oversize": a well-formed success answer of this many bytes (a 2 MiB padding member).
OVERSIZE_BYTES = 2 * 1024 * 1024


class StandinServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, ssl_context, app):
        self.ssl_context = ssl_context
        self.app = app
        super().__init__(address, StandinHandler)

    def server_bind(self):
        # HTTPServer.server_bind looks up the host's FQDN, which can stall; not needed.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def get_request(self):
        # The TLS handshake runs later on the connection's own thread (see handle).
        sock, address = self.socket.accept()
        return self.ssl_context.wrap_socket(sock, server_side=True,
                                            do_handshake_on_connect=False), address


class PlainServer(ThreadingHTTPServer):
    """The same handling over plain HTTP (the stand-in identity providers: a desktop browser
    reaches them without trusting the test CA)."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, app):
        self.app = app
        super().__init__(address, StandinHandler)

    def server_bind(self):
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


class App:
    """What the handler needs: routes, state, request log, the fixed credential."""

    def __init__(self, routes, state, request_log, basic_credential, session_of, verbose=False,
                 latency_ms=0):
        self.routes = routes
        # Added before every answer but the control interface's (the tests' own requests).
        self.latency_seconds = latency_ms / 1000.0
        self.state = state
        self.request_log = request_log
        self.basic_credential = basic_credential
        self.session_of = session_of
        self.verbose = verbose


class StandinHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VantuaiStandin/1.0"
    timeout = 120           # idle keep-alive connections are closed after this

    def handle(self):
        # Headers and body leave in separate writes (and, over TLS, separate records); without
        # TCP_NODELAY the body waited for the client's delayed ACK of the headers, about 40 ms a
        # request on Linux, far more than the handling itself.
        try:
            self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        if not isinstance(self.request, ssl.SSLSocket):
            super().handle()
            return
        try:
            self.request.do_handshake()
        except (ssl.SSLError, OSError) as e:
            self.log_message("TLS handshake failed: %s", e)
            return
        try:
            super().handle()
        except (ConnectionError, ssl.SSLError, TimeoutError):
            pass            # the client went away (for example after its own timeout)

    def log_message(self, format, *args):
        if self.server.app.verbose:
            sys.stderr.write("standin: %s\n" % (format % args))

    def do_GET(self):
        self._serve()

    def do_POST(self):
        self._serve()

    def do_PATCH(self):
        self._serve()

    def do_DELETE(self):
        self._serve()

    def do_PUT(self):
        self._serve()

    def _serve(self):
        app = self.server.app
        length = self.headers.get("Content-Length")
        try:
            body = self.rfile.read(int(length)) if length else b""
        except ValueError:
            self._send(json_response(400, {"success": False, "message": "Invalid Data"}))
            return
        request = Request(self.command, self.path, self.headers, body)
        if not request.path.startswith(CONTROL_PREFIX):
            # The network's round trip, as from a client far away (--latency-ms); each connection has
            # its own thread, so concurrent requests wait side by side as they would on a real line.
            if app.latency_seconds > 0:
                time.sleep(app.latency_seconds)
            app.request_log.append(self.command, self.path, self.headers.items(), body)
            fault = app.state.take_fault(self.command, request.path, self._page_of(request))
            if fault is not None:
                if fault.kind == "delay":
                    time.sleep(fault.seconds)
                elif fault.kind == "drop":
                    self.close_connection = True
                    return
                elif fault.kind == "cut":
                    self._send_cut(self._dispatch(request))
                    return
                elif fault.kind == "foreign_next":
                    self._send(self._foreign_next(self._dispatch(request), fault.host or
                                                  "localhost:%d" % self.server.server_port))
                    return
                elif fault.kind == "success_text":
                    self._send(self._success_as_text(self._dispatch(request)))
                    return
                elif fault.kind == "console_unauthorized":
                    self._send(self._console_unauthorized(self._dispatch(request)))
                    return
                else:
                    self._send(self._fault_response(fault))
                    return
        self._send(self._dispatch(request))

    @staticmethod
    def _page_of(request):
        # The page a list request names in its JSON body ("page": "2" or 2), as text; None otherwise.
        body = request.json_object() if request.body else None
        page = body.get("page") if body else None
        if isinstance(page, bool) or not isinstance(page, (int, str)):
            return None
        return str(page).strip() or None

    @staticmethod
    def _success_as_text(response):
        # The normal answer with `success` sent as the text "true" instead of the JSON value.
        response.body = response.body.replace(b'"success":true', b'"success":"true"', 1)
        return response

    @staticmethod
    def _console_unauthorized(response):
        # The normal page with a script that reports an expired login on the console, as the
        # service's pages do when their own requests are refused.
        response.body = response.body.replace(
            b"</body>", b"<script>console.log('unauthorized: session expired');</script></body>", 1)
        return response

    @staticmethod
    def _foreign_next(response, host):
        # The normal answer whose next_page_url leaves this server for `host`.
        answer = json.loads(response.body)
        if isinstance(answer.get("data"), dict):
            answer["data"]["next_page_url"] = "https://%s/api/mobile/callHistory?page=2" % host
        return json_response(response.status, answer, response.headers)

    def _send_cut(self, response):
        # Headers announce the whole body; half of it is sent, then the connection is closed.
        self.close_connection = True
        try:
            self.send_response(response.status)
            self.send_header("Content-Type", response.content_type)
            self.send_header("Content-Length", str(len(response.body)))
            self.end_headers()
            self.wfile.write(response.body[:len(response.body) // 2])
            self.wfile.flush()
            self.request.shutdown(socket.SHUT_RDWR)
        except (ConnectionError, ssl.SSLError, TimeoutError, OSError):
            pass

    @staticmethod
    def _fault_response(fault):
        if fault.kind == "http500":
            return json_response(fault.status or 500, {"success": False, "message": "Internal Error"})
        if fault.kind == "html":
            return html_response(fault.status or 200, _HTML_FAULT)
        if fault.kind == "malformed":
            return Response(fault.status or 200, _MALFORMED_FAULT)
        if fault.kind == "oversize":
            head = b'{"success":true,"message":"Success","data":{"items":[],"padding":"'
            tail = b'"}}'
            return Response(fault.status or 200, head + b"x" * (OVERSIZE_BYTES - len(head) - len(tail)) + tail)
        return unauthenticated()

    def _dispatch(self, request):
        app = self.server.app
        route, match = find_route(app.routes, request.method, request.path)
        if route is None:
            return fail(405, "Method Not Allowed") if match else fail(404, "Not Found")
        if route.basic and request.header("Authorization") != app.basic_credential:
            return fail(401, "Invalid Authorization")
        session = None
        if route.session:
            session = app.session_of(request)
            if session is None:
                return unauthenticated()
        return route.handler(request, session, match)

    def _send(self, response):
        try:
            self.send_response(response.status)
            self.send_header("Content-Type", response.content_type)
            self.send_header("Content-Length", str(len(response.body)))
            for name, value in response.headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(response.body)
            self.wfile.flush()
        except (ConnectionError, ssl.SSLError, TimeoutError):
            self.close_connection = True

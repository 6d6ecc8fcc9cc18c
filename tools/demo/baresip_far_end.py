"""One demo far end: a baresip softphone on 127.0.0.1 that answers calls by itself.

It hears through the audio bridge (aubridge, no sound card) and speaks from `source` (a baresip
audio source such as "ausine,440"). With announce_then_echo() it speaks a file first and, once that
has played, switches its source to the bridge it hears through, so the caller hears themselves;
the switch goes through baresip's control socket (ctrl_tcp), which serve() reads between other work.
"""

import json
import os
import select
import socket
import time

from chime import ANNOUNCEMENT_SECONDS
from ports import free_port


class BaresipFarEnd:
    def __init__(self, services, name, sip_port, listen_port=None):
        self.services = services
        self.name = name
        self.sip_port = sip_port
        self.listen_port = listen_port or free_port()
        self.ctrl_port = free_port(socket.SOCK_STREAM)
        self.account = ""
        self.source = "ausine,440"
        self.device = name              # the bridge's device name: what it hears
        self.announcement = None
        self.process = None
        self._control = None
        self._buffer = b""
        self._echo_at = None

    def announce_then_echo(self, announcement_file):
        self.announcement = announcement_file
        self.source = "aufile," + announcement_file

    def _write_config(self, directory):
        rtp = free_port(count=10)
        config = "\n".join([
            "poll_method\tepoll",
            "sip_listen\t127.0.0.1:%d" % self.listen_port,
            "net_interface\t127.0.0.1",
            "audio_player\taubridge,%s" % self.device,
            "audio_alert\taubridge,alert-%s" % self.device,
            "audio_source\t%s" % self.source,
            # ausine runs at 48 kHz stereo only; baresip resamples and mixes down for the codecs.
            "ausrc_srate\t48000\nausrc_channels\t2" if self.source.startswith("ausine") else "",
            "rtp_ports\t%d-%d" % (rtp, rtp + 9),
            "module_path\t/usr/lib/baresip/modules",
            "module\tg711.so", "module\taufile.so", "module\tausine.so", "module\taubridge.so",
            "module_app\taccount.so", "module_app\tmenu.so", "module_app\tctrl_tcp.so",
            "ctrl_tcp_listen\t127.0.0.1:%d" % self.ctrl_port, ""])
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, "config"), "w", encoding="utf-8") as f:
            f.write(config)
        with open(os.path.join(directory, "accounts"), "w", encoding="utf-8") as f:
            f.write(self.account + "\n")

    def start(self):
        directory = self.services.path(self.name)
        self._write_config(directory)
        self.process = self.services.start("baresip " + self.name, ["baresip", "-f", directory],
                                           self.name + ".out", self.name + ".out")

    def wait_ready(self, seconds=15):
        """Until baresip is up (and registered, if its account registers) and its control socket
        accepts; RuntimeError otherwise."""
        registers = "regint=0" not in self.account
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            with open(self.services.path(self.name + ".out"), encoding="utf-8", errors="replace") as f:
                text = f.read()
            if "baresip is ready" in text and (not registers or "200 OK" in text):
                try:
                    self._control = socket.create_connection(("127.0.0.1", self.ctrl_port), 2)
                    return
                except OSError:
                    pass
            time.sleep(0.1)
        raise RuntimeError("baresip %s did not start (see %s)"
                           % (self.name, self.services.path(self.name + ".out")))

    def stop_control(self):
        if self._control is not None:
            self._control.close()
            self._control = None

    def command(self, name, params):
        message = json.dumps({"command": name, "params": params, "token": name}).encode()
        self._control.sendall(b"%d:%s," % (len(message), message))

    def serve(self, seconds):
        """Reads the control socket's events for up to `seconds` and switches to echo when due."""
        if self._control is None:
            time.sleep(seconds)
            return
        readable, _, _ = select.select([self._control], [], [], seconds)
        if readable:
            chunk = self._control.recv(65536)
            if not chunk:
                self.stop_control()
                return
            self._buffer += chunk
            for event in self._events():
                self._on_event(event)
        if self._echo_at is not None and time.monotonic() >= self._echo_at:
            self._echo_at = None
            self.command("ausrc", "aubridge," + self.device)

    def _events(self):
        """Complete netstrings in the buffer, as JSON objects."""
        while True:
            colon = self._buffer.find(b":")
            if colon < 0 or not self._buffer[:colon].isdigit():
                return
            length = int(self._buffer[:colon])
            if len(self._buffer) < colon + 1 + length + 1:
                return
            payload = self._buffer[colon + 1:colon + 1 + length]
            self._buffer = self._buffer[colon + 1 + length + 1:]
            try:
                yield json.loads(payload)
            except ValueError:
                continue

    def _on_event(self, event):
        if self.announcement is None or not event.get("event"):
            return
        kind = event.get("type")
        if kind == "CALL_ESTABLISHED":
            self._echo_at = time.monotonic() + ANNOUNCEMENT_SECONDS
        elif kind == "CALL_CLOSED":
            # The switch also changed baresip's default source: the next call starts with the chime.
            self._echo_at = None
            self.command("ausrc", "aufile," + self.announcement)

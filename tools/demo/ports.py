"""Free ports on 127.0.0.1 for the demo's processes."""

import socket


def free_port(kind=socket.SOCK_DGRAM, count=1):
    """A port that is free now, with `count` consecutive free ports from it (sipp's media uses
    four). The caller binds it soon after; nothing reserves it."""
    for _ in range(50):
        with socket.socket(socket.AF_INET, kind) as s:
            s.bind(("127.0.0.1", 0))
            first = s.getsockname()[1]
        if first + count > 65536:
            continue
        held = []
        try:
            for port in range(first + 1, first + count):
                sock = socket.socket(socket.AF_INET, kind)
                held.append(sock)
                sock.bind(("127.0.0.1", port))
            return first
        except OSError:
            continue
        finally:
            for sock in held:
                sock.close()
    raise OSError("no free ports on 127.0.0.1")

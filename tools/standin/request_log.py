"""Append-only JSON-lines record of every request the client sent (tests read it).

Written from the handler threads; one lock keeps lines whole, each line is flushed.
"""

import json
import threading


class RequestLog:
    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8") if path else None
        self._lock = threading.Lock()
        self._seq = 0

    def append(self, method, path, headers, body):
        if self._file is None:
            return
        with self._lock:
            self._seq += 1
            line = json.dumps({"seq": self._seq, "method": method, "path": path,
                               "headers": [[k, v] for k, v in headers],
                               "body": body.decode("utf-8", errors="replace")},
                              ensure_ascii=False)
            self._file.write(line + "\n")
            self._file.flush()

"""Reads the deployment configuration file shared with the program (KEY=VALUE lines).

The program's build reads the same file, so the Basic credential, the cipher's
initialisation vector and the default server address have one source.
"""

import os

DEFAULT_PATH = os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "config", "service.conf"))

REQUIRED_KEYS = ("BASIC_CREDENTIAL", "SIP_PASSWORD_IV", "DEFAULT_SERVER_ADDR")


class ConfigError(Exception):
    pass


def load_service_config(path=DEFAULT_PATH):
    """Returns a dict of the file's values; raises ConfigError with the line on bad input."""
    values = {}
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise ConfigError("cannot read %s: %s" % (path, e.strerror))
    for number, line in enumerate(lines, 1):
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        key, sep, value = text.partition("=")
        if not sep or not key.strip():
            raise ConfigError("%s:%d: expected KEY=VALUE, got %r" % (path, number, line))
        values[key.strip()] = value.strip()
    missing = [k for k in REQUIRED_KEYS if not values.get(k)]
    if missing:
        raise ConfigError("%s: missing %s" % (path, ", ".join(missing)))
    if len(values["SIP_PASSWORD_IV"].encode("latin-1", "replace")) != 16:
        raise ConfigError("%s: SIP_PASSWORD_IV must be 16 characters" % path)
    return values

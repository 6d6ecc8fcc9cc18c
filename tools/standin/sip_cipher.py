"""Encryption of the SIP password handed out at login (AES-256-CBC, PKCS#7, base64).

The key is derived from the SIP user name the way the client derives it: split at
"_", reverse the parts, join with "_", repeat three times, take 32 characters.
The cipher itself is done by the openssl command line.
"""

import base64
import subprocess


def derive_key(sip_username):
    joined = "_".join(reversed(sip_username.split("_")))
    return (joined * 3)[:32].encode("latin-1")


def encrypt_sip_password(password, sip_username, iv_text):
    """Base64 cipher text of password. A user name under 11 characters gives a key
    shorter than 32 bytes: openssl pads it with zeros, the client cannot decrypt
    it and stores an empty password, which is the behaviour such accounts get."""
    key = derive_key(sip_username)
    iv = iv_text.encode("latin-1")
    result = subprocess.run(
        ["openssl", "enc", "-aes-256-cbc", "-nosalt", "-K", key.hex(), "-iv", iv.hex()],
        input=password.encode("utf-8"), capture_output=True)
    if result.returncode != 0:
        raise RuntimeError("openssl enc failed: %s" % result.stderr.decode(errors="replace"))
    return base64.b64encode(result.stdout).decode("ascii")

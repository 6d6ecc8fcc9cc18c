"""Test CA and server certificate of the stand-in, made with the openssl command line.

Generated once per state directory and reused; the client trusts ca.pem as an
extra CA, so verification stays on. A lock file keeps two starts that share a
state directory from generating at the same time.
"""

import fcntl
import os
import subprocess
import tempfile

CA_CERT = "ca.pem"
CA_KEY = "ca.key"
SERVER_CERT = "server.pem"
SERVER_KEY = "server.key"

_SERVER_EXT = """basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
"""


def _run(args, cwd):
    result = subprocess.run(["openssl"] + args, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("openssl %s failed: %s" % (args[0], result.stderr.strip()))


def ensure_certificates(state_dir):
    """Returns (ca_cert, server_cert, server_key) paths, generating missing files."""
    os.makedirs(state_dir, exist_ok=True)
    paths = [os.path.join(state_dir, n) for n in (CA_CERT, CA_KEY, SERVER_CERT, SERVER_KEY)]
    with open(os.path.join(state_dir, ".tls.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not all(os.path.exists(p) for p in paths):
            _generate(state_dir)
    return paths[0], paths[2], paths[3]


def _generate(state_dir):
    # Build in a scratch directory and move the finished files in, so a crash
    # half-way never leaves a key without its certificate.
    with tempfile.TemporaryDirectory(dir=state_dir) as work:
        _run(["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650",
              "-keyout", CA_KEY, "-out", CA_CERT,
              "-subj", "/O=Vantuai Stand-in/CN=Vantuai Stand-in Test CA",
              "-addext", "basicConstraints=critical,CA:TRUE",
              "-addext", "keyUsage=critical,keyCertSign,cRLSign"], work)
        _run(["req", "-newkey", "rsa:2048", "-nodes", "-sha256",
              "-keyout", SERVER_KEY, "-out", "server.csr",
              "-subj", "/O=Vantuai Stand-in/CN=localhost"], work)
        with open(os.path.join(work, "server.ext"), "w") as f:
            f.write(_SERVER_EXT)
        _run(["x509", "-req", "-sha256", "-days", "825", "-in", "server.csr",
              "-CA", CA_CERT, "-CAkey", CA_KEY, "-set_serial", "0x" + os.urandom(8).hex(),
              "-extfile", "server.ext", "-out", SERVER_CERT], work)
        for name in (CA_KEY, SERVER_KEY):
            os.chmod(os.path.join(work, name), 0o600)
        for name in (CA_KEY, SERVER_KEY, SERVER_CERT, CA_CERT):
            os.replace(os.path.join(work, name), os.path.join(state_dir, name))

"""The site and the rooms as players on the internet reach them: redis-server, two
tessarin-server instances sharing their rooms through it, and nginx ending TLS in front of both
with the shipped configuration (started by the helper tessarin_online_tls_front), all on
127.0.0.1 with a certificate for localhost made for the run. The page is
https://localhost:PORT/, the desktop program's server wss://localhost:PORT."""

import base64
import hashlib
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile

from desktop import ServerSite
from devtools import wait_until


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _answers_ping(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            s.sendall(b"PING\r\n")
            return s.recv(64).startswith(b"+PONG")
    except OSError:
        return False


class RedisServer:
    """redis-server on a free port of 127.0.0.1, nothing kept on disk."""

    def __init__(self, folder):
        program = shutil.which("redis-server")
        if program is None:
            raise AssertionError("redis-server is not installed")
        self.log_path = os.path.join(folder, "redis.log")
        why = ""
        # Another program may take the free port between looking and starting: a few tries.
        for _ in range(5):
            self.port = _free_port()
            self.process = subprocess.Popen(
                [program, "--port", str(self.port), "--bind", "127.0.0.1", "--save", "",
                 "--appendonly", "no", "--logfile", self.log_path, "--dir", folder],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            if wait_until(lambda: self.process.poll() is not None or _answers_ping(self.port),
                          deadline=20, poll=0.05) and self.process.poll() is None:
                self.url = "redis://127.0.0.1:%d" % self.port
                return
            self.close()
            why = self.log()
        raise AssertionError("redis-server did not start; its log:\n%s" % why)

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def spki_hash(certificate):
    """The base64 SHA-256 of the certificate's public key: what Chromium's
    --ignore-certificate-errors-spki-list takes to trust exactly that key."""
    public = subprocess.run(["openssl", "x509", "-in", certificate, "-pubkey", "-noout"],
                            capture_output=True, check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=public,
                         capture_output=True, check=True).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


class ProxiedSite:
    """Redis, two instances (serving the site's folder) and nginx in front. url, address (the
    desktop program's --online), certificate (the PEM that signed nginx's; its own authority),
    browser_args (Chromium's switch that trusts that certificate's key and no other);
    instances: the two servers."""

    def __init__(self, server, folder, tls_front):
        self.scratch = tempfile.mkdtemp(prefix="tessarin-proxied-")
        self.redis = self.front = self.front_log = None
        self.instances = []
        try:
            self.redis = RedisServer(self.scratch)
            for _ in range(2):
                self.instances.append(ServerSite(
                    server, folder,
                    ["--redis", self.redis.url, "--trusted-proxy", "127.0.0.1"]))
            tls = os.path.join(self.scratch, "tls")
            os.mkdir(tls)
            self.front_log = open(os.path.join(self.scratch, "front.log"), "wb")
            self.front = subprocess.Popen(
                [tls_front, ",".join(str(s.port) for s in self.instances), tls],
                stdout=subprocess.PIPE, stderr=self.front_log, start_new_session=True)
            said = self.front.stdout.readline().decode()
            found = re.match(r"port=(\d+)$", said.strip())
            if not found:
                status = self.front.wait()
                with open(self.front_log.name, errors="replace") as f:
                    raise AssertionError("nginx in front did not start (%s ended with status "
                                         "%d): %s" % (tls_front, status, f.read()))
            self.port = int(found.group(1))
            self.url = "https://localhost:%d/" % self.port
            self.address = "wss://localhost:%d" % self.port
            self.certificate = os.path.join(tls, "localhost.pem")
            self.browser_args = ("--ignore-certificate-errors-spki-list=" +
                                 spki_hash(self.certificate),)
        except BaseException:
            self.close()
            raise

    def logs(self):
        """The instances' logs, for a failure's message."""
        return "\n".join("instance %d:\n%s" % (i + 1, s.log_text())
                         for i, s in enumerate(self.instances))

    def close(self):
        if self.front is not None:
            if self.front.poll() is None:
                # The helper stops nginx on SIGTERM.
                self.front.send_signal(signal.SIGTERM)
                try:
                    self.front.wait(15)
                except subprocess.TimeoutExpired:
                    os.killpg(self.front.pid, signal.SIGKILL)
                    self.front.wait()
            self.front.stdout.close()
        if self.front_log is not None:
            self.front_log.close()
        for instance in self.instances:
            instance.close()
        if self.redis is not None:
            self.redis.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

"""The desktop program beside the browser: the native Linux program (or the Windows one through
Wine's runner) in a private Xvfb server, its window read back by screen grabs and driven by
xdotool; and tessarin-server on 127.0.0.1,
serving the built site and the rooms of online play."""

import io
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading

from PIL import Image

from devtools import wait_until
from xserver import PrivateX

SCREEN = (1024, 768)


class ServerSite:
    """tessarin-server serving the site folder and the rooms, on a free port of 127.0.0.1, with
    `args` besides."""

    def __init__(self, program, folder, args=()):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [program, "--listen", "127.0.0.1:0", "--site", folder, *args],
            stdout=subprocess.PIPE, stderr=self.log, start_new_session=True)
        first = self.process.stdout.readline().decode()
        found = re.match(r"listening on 127\.0\.0\.1:(\d+)", first)
        if not found:
            self.close()
            raise AssertionError("tessarin-server did not start: %r" % first)
        self.port = int(found.group(1))
        self.address = "127.0.0.1:%d" % self.port
        self.url = "http://%s/" % self.address

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def log_text(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


class Desktop:
    """The program with `args` in an Xvfb server of its own, started through `runner` when
    given (a script, such as Wine's runner for the Windows program), with `env` added to its
    environment; its standard output in a file. Ended (with the X server) by close()."""

    def __init__(self, program, args, runner="", env=None):
        # Wine takes a while to start a program and to end it.
        self.slow = bool(runner)
        self.folder = tempfile.mkdtemp(prefix="tessarin-desktop-")
        self.x = self.program = None
        self.window = None
        try:
            # A browser launcher that does nothing: the program opens no page by itself.
            os.mkdir(os.path.join(self.folder, "bin"))
            launcher = os.path.join(self.folder, "bin", "xdg-open")
            with open(launcher, "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(launcher, 0o755)
            self.x = PrivateX(self.folder, SCREEN)
            self.display = self.x.display
            # The online seat the program keeps lies in this private home too, unless `env`
            # names a state folder to share with a program started after it.
            self.env = dict(os.environ, DISPLAY=self.display, HOME=self.folder,
                            XDG_STATE_HOME=os.path.join(self.folder, "state"),
                            PATH=os.path.join(self.folder, "bin") + ":" +
                            os.environ.get("PATH", ""))
            self.env.pop("SDL_VIDEODRIVER", None)
            self.env.update(env or {})
            if runner:
                # Wine's profile stays where the runner keeps it, not in this private home.
                self.env.setdefault("XDG_CACHE_HOME", os.environ.get("XDG_CACHE_HOME") or
                                    os.path.join(os.path.expanduser("~"), ".cache"))
            command = (["bash", os.path.abspath(runner)] if runner else []) + \
                [os.path.abspath(program)] + list(args)
            self.out_path = os.path.join(self.folder, "stdout.txt")
            self.err_path = os.path.join(self.folder, "stderr.txt")
            with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
                self.program = subprocess.Popen(
                    command, env=self.env, cwd=self.folder,
                    stdout=out, stderr=err, start_new_session=True)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.x is not None:
            self.x.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def output(self):
        with open(self.out_path, errors="replace") as f:
            return f.read()

    def errors(self):
        with open(self.err_path, errors="replace") as f:
            return f.read()

    def printed(self, key, deadline=None):
        """The rest of the output line that starts with `key`, once printed; None if not."""
        deadline = deadline or (60 if self.slow else 20)
        def line():
            for text in self.output().splitlines(keepends=True):
                if text.startswith(key) and text.endswith("\n"):
                    return text[len(key):].rstrip("\n")
            return None
        return wait_until(line, deadline=deadline, poll=0.05)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True).stdout

    def find_window(self, size, deadline=None):
        """The program's visible window of `size`: (left, top) on the screen. The pointer rests
        in its middle, where keys reach it."""
        deadline = deadline or (60 if self.slow else 30)
        def found():
            for wid in self.xdotool("search", "--onlyvisible", "--name", "Tessarin").split():
                shell = dict(line.split("=", 1) for line in self.xdotool(
                    "getwindowgeometry", "--shell", wid).split())
                if (int(shell.get("WIDTH", 0)), int(shell.get("HEIGHT", 0))) == size:
                    return int(shell["X"]), int(shell["Y"])
            return None
        place = wait_until(found, deadline=deadline, poll=0.1)
        if place is None:
            status = self.program.poll()
            raise AssertionError(
                "the desktop program shows no %dx%d window (%s); it printed %r; its errors: %s\n%s"
                % (size + ("it still runs" if status is None else "it ended with %s" % status,
                           self.output(), self.errors(), self.x.describe())))
        self.window = (place[0], place[1], place[0] + size[0], place[1] + size[1])
        self.xdotool("mousemove", str(place[0] + size[0] // 2), str(place[1] + size[1] // 2))
        return place

    def frame(self):
        """The window's picture as the screen shows it."""
        grab = subprocess.run(["import", "-display", self.display, "-window", "root", "png:-"],
                              capture_output=True, env=self.env)
        if grab.returncode != 0:
            raise AssertionError("no grab of the desktop's screen: %s" % grab.stderr)
        return Image.open(io.BytesIO(grab.stdout)).convert("RGB").crop(self.window)

    def key(self, name, down):
        self.xdotool("keydown" if down else "keyup", name)

    def tap(self, name, seconds):
        """Holds the key for `seconds` in one xdotool run (the time between down and up does
        not wait for a second process to start), without waiting for it here."""
        thread = threading.Thread(target=self.xdotool, args=(
            "keydown", name, "sleep", "%.3f" % seconds, "keyup", name))
        thread.start()
        return thread

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)

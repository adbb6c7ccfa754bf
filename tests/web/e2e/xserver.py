"""A private Xvfb server for the programs under test, on the first free display number (Xvfb
picks it and says which through a pipe); its own log in a file, and what it and its sockets
were doing when a program could not reach it."""

import os
import subprocess


class PrivateX:
    """-noreset: an X server resets itself when its last client leaves, and drops every client
    that connected meanwhile; a program that connects just as a short-lived client (a screen
    grab, xdotool, Wine's start-up) leaves would find no display."""

    def __init__(self, folder, screen):
        self.log_path = os.path.join(folder, "xvfb.log")
        read_end, write_end = os.pipe()
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen,
                 "-nolisten", "tcp", "-noreset", "-fp", "built-ins"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log,
                start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number.isdigit():
            status = self.process.wait()
            raise AssertionError("Xvfb named no display (it ended with %s): %s"
                                 % (status, self.log()))
        self.number = int(number)
        self.display = ":%d" % self.number

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read().strip()

    def describe(self):
        """Whether the server still runs, what it logged, and which of its display's sockets
        this machine has (X clients try the abstract one first, then the file)."""
        status = self.process.poll()
        name = "/tmp/.X11-unix/X%d" % self.number
        with open("/proc/net/unix") as f:
            listed = {line.split()[-1] for line in f if line.rstrip().endswith(name)}
        return ("Xvfb on %s %s; the abstract socket @%s is %s, the socket file %s; Xvfb's log: %s"
                % (self.display, "still runs" if status is None else "ended with %s" % status,
                   name, "listed" if "@" + name in listed else "not listed",
                   "exists" if os.path.exists(name) else "is missing", self.log() or "(empty)"))

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

"""A headless Chromium driven over its DevTools protocol, and a local server for the site.

One browser per test run, with a fresh profile, in a process group of its own (the chromium
command is a wrapper script that forks the real browser, so the whole group is ended). One
websocket to the browser carries every tab's messages (sessions in flat mode), so events of new
tabs arrive on it too.
"""

import base64
import functools
import http.server
import io
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import websocket
from PIL import Image


class DevToolsError(RuntimeError):
    pass


def wait_until(ready, deadline=10.0, poll=0.02):
    """Polls ready() until it returns something true or the deadline (seconds) has passed;
    returns its last value."""
    end = time.monotonic() + deadline
    while True:
        value = ready()
        if value or time.monotonic() >= end:
            return value
        time.sleep(poll)


class Site:
    """The built site served on 127.0.0.1 on a free port, from a thread of this process."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".data": "application/octet-stream",
                             ".webmanifest": "application/manifest+json"})

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every load of the page is a first visit.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Browser:
    """Chromium, headless, with its DevTools endpoint on a free port."""

    def __init__(self, log_path=None, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="tessarin-chromium-")
        binary = shutil.which("chromium")
        if binary is None:
            raise DevToolsError("chromium is not installed")
        self.log = open(log_path, "wb") if log_path else subprocess.DEVNULL
        args = [binary, "--headless=new", "--no-sandbox", "--disable-gpu",
                "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--mute-audio",
                *extra_args, "about:blank"]
        self.process = subprocess.Popen(args, stdout=self.log, stderr=self.log,
                                        start_new_session=True)
        self.next_id = 0
        self.events = []
        self.ws = None
        try:
            port_file = os.path.join(self.profile, "DevToolsActivePort")
            lines = wait_until(lambda: _read_lines(port_file, 2), deadline=60)
            if not lines:
                raise DevToolsError("chromium did not open its DevTools port")
            url = "ws://127.0.0.1:%s%s" % (lines[0], lines[1])
            self.ws = websocket.create_connection(url, suppress_origin=True, timeout=60)
            self.call("Target.setDiscoverTargets", {"discover": True})
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.ws is not None:
            try:
                self.ws.close()
            except Exception:
                pass
            self.ws = None
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        else:
            # The wrapper has gone; its children may not have.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.log is not subprocess.DEVNULL:
            self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def pids(self):
        """The browser's processes: every process of its group."""
        pgid = self.process.pid
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % name) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == pgid:
                found.append(int(name))
        return found

    def cpu_seconds(self):
        """utime + stime of all the browser's processes, in seconds."""
        ticks = 0
        for pid in self.pids():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            ticks += int(fields[11]) + int(fields[12])
        return ticks / os.sysconf("SC_CLK_TCK")

    def _receive(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return None
        self.ws.settimeout(remaining)
        try:
            message = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        if "id" not in message:
            self.events.append(message)
        return message

    def call(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        mid = self.next_id
        message = {"id": mid, "method": method, "params": params or {}}
        if session is not None:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            reply = self._receive(deadline)
            if reply is None:
                raise DevToolsError("%s: no answer within %s s" % (method, timeout))
            if reply.get("id") == mid:
                if "error" in reply:
                    raise DevToolsError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})

    def wait_event(self, matches, timeout=10, since=0):
        """The first event (seen before, from the `since`th on, or arriving within the
        timeout) for which matches(event) holds; it is taken off the list. None when none
        came."""
        deadline = time.monotonic() + timeout
        while True:
            for i in range(since, len(self.events)):
                if matches(self.events[i]):
                    return self.events.pop(i)
            if self._receive(deadline) is None and time.monotonic() >= deadline:
                return None

    def pump(self):
        """Takes in the events that have arrived, without waiting."""
        while self._receive(time.monotonic() + 0.001) is not None:
            pass

    def describe(self, tab, since=0):
        """What the tab's frame and the site's service workers were doing, for a failure's
        message: the tab's navigation events from event `since` on, each worker's state as it
        tells it, and the browser's processor time."""
        lines = []
        for event in self.events[since:]:
            method = event.get("method", "")
            if event.get("sessionId") != tab.session or not method.startswith(
                    ("Page.frame", "Page.navigated", "Page.loadEvent")):
                continue
            params = event.get("params", {})
            url = params.get("url") or params.get("frame", {}).get("url", "")
            lines.append("  %s %s" % (method, url[:100]))
        try:
            for target in self.call("Target.getTargets", timeout=5)["targetInfos"]:
                if target["type"] != "service_worker":
                    continue
                session = self.call("Target.attachToTarget", {"targetId": target["targetId"],
                                                              "flatten": True},
                                    timeout=5)["sessionId"]
                state = self.call("Runtime.evaluate", {
                    "expression": "JSON.stringify({installing: registration.installing && "
                                  "registration.installing.state, waiting: registration.waiting"
                                  " && registration.waiting.state, active: registration.active "
                                  "&& registration.active.state})", "returnByValue": True},
                    session, timeout=5).get("result", {}).get("value")
                lines.append("  service worker %s: %s" % (target["url"], state))
        except DevToolsError as error:
            lines.append("  (the browser did not tell its service workers: %s)" % error)
        lines.append("  the browser's processes: %d, %.1f s of processor time"
                     % (len(self.pids()), self.cpu_seconds()))
        return "\n".join(["what the tab did meanwhile:"] + lines)

    def targets(self):
        return [t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]

    def attach(self, target_id):
        session = self.call("Target.attachToTarget",
                            {"targetId": target_id, "flatten": True})["sessionId"]
        return Tab(self, target_id, session)

    def new_tab(self, url="about:blank"):
        """A tab in the same window, in front: the others go to the background (hidden)."""
        target = self.call("Target.createTarget",
                           {"url": url, "newWindow": False, "background": False})["targetId"]
        return self.attach(target)


def _read_lines(path, count):
    try:
        with open(path) as f:
            lines = f.read().split()
    except OSError:
        return None
    return lines if len(lines) >= count else None


# Keys as the browser reports them: key, code, Windows virtual key code.
KEYS = {
    "Left": ("ArrowLeft", "ArrowLeft", 37),
    "Right": ("ArrowRight", "ArrowRight", 39),
    "Up": ("ArrowUp", "ArrowUp", 38),
    "Down": ("ArrowDown", "ArrowDown", 40),
    "Enter": ("Enter", "Enter", 13),
    "Tab": ("Tab", "Tab", 9),
    "Backspace": ("Backspace", "Backspace", 8),
    "Escape": ("Escape", "Escape", 27),
    "Space": (" ", "Space", 32),
    # The page's read-out keys.
    "W": ("w", "KeyW", 87),
    "R": ("r", "KeyR", 82),
    "S": ("s", "KeyS", 83),
    "G": ("g", "KeyG", 71),
}


class Tab:
    """One page target of the browser, through its own session."""

    def __init__(self, browser, target_id, session):
        self.browser = browser
        self.target_id = target_id
        self.session = session
        for domain in ("Page", "Runtime"):
            self.call(domain + ".enable")

    def call(self, method, params=None, timeout=30):
        return self.browser.call(method, params, self.session, timeout)

    def set_viewport(self, width, height, scale=1, mobile=False, touch=False):
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale,
                   "mobile": mobile})
        params = {"enabled": touch}
        if touch:
            params["maxTouchPoints"] = 5
        self.call("Emulation.setTouchEmulationEnabled", params)

    def add_script(self, source):
        """Runs `source` in every document this tab loads from now on, before its own
        scripts."""
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def navigate(self, url, timeout=30):
        """Opens `url` in the tab; returns once its document is the tab's (committed), so that
        the next navigation never starts while this one is still taking its place (the browser
        answers Page.navigate as soon as the answer for the new document has come, before the
        document commits). A navigation within the document (only the fragment changes) is
        done when answered."""
        since = len(self.browser.events)
        try:
            result = self.call("Page.navigate", {"url": url}, timeout)
        except DevToolsError as error:
            raise DevToolsError("%s\n%s" % (error, self.browser.describe(self, since))) from None
        if result.get("errorText"):
            raise DevToolsError("the navigation to %s failed: %s" % (url, result["errorText"]))
        loader = result.get("loaderId")
        if loader is None:
            return  # within the document (only the fragment changed): done when answered
        if self.new_document(since, timeout, loader) is None:
            raise DevToolsError("the navigation to %s did not commit within %s s\n%s"
                                % (url, timeout, self.browser.describe(self, since)))

    def new_document(self, since, timeout=30, loader=None):
        """The commit of a new document in the tab (of the navigation `loader` when given) seen
        from the browser's `since`th event on: its frame, or None when none came in time."""
        event = self.browser.wait_event(
            lambda e: e.get("sessionId") == self.session and
            e.get("method") == "Page.frameNavigated" and
            "parentId" not in e["params"]["frame"] and
            (loader is None or e["params"]["frame"].get("loaderId") == loader), timeout, since)
        return event and event["params"]["frame"]

    def evaluate(self, expression, timeout=30):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True,
                            "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression[:80], result["exceptionDetails"]))
        return result["result"].get("value")

    # What Runtime.evaluate answers when the document it ran in went meanwhile.
    DOCUMENT_WENT = ("Inspected target navigated or closed", "Execution context was destroyed",
                     "Cannot find default execution context")

    def look(self, expression, timeout=30):
        """evaluate(), or None while the tab is between two documents (a page that starts
        again); any other failure is raised."""
        try:
            return self.evaluate(expression, timeout)
        except DevToolsError as error:
            if any(words in str(error) for words in self.DOCUMENT_WENT):
                return None
            raise

    def screenshot(self):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def bring_to_front(self):
        self.call("Page.bringToFront")

    def close(self):
        self.browser.call("Target.closeTarget", {"targetId": self.target_id})

    # Input, in CSS pixels of the page.
    def key(self, name, down):
        key, code, vk = KEYS[name]
        self.call("Input.dispatchKeyEvent",
                  {"type": "rawKeyDown" if down else "keyUp", "key": key, "code": code,
                   "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk})

    def press(self, name):
        self.key(name, True)
        self.key(name, False)

    def type_text(self, text):
        """Types each character as a key that produces it (keydown, keypress, keyup)."""
        for ch in text:
            self.call("Input.dispatchKeyEvent",
                      {"type": "keyDown", "key": ch, "text": ch, "unmodifiedText": ch})
            self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": ch})

    def click(self, x, y):
        # SDL takes a click's place from the last motion: the mouse goes there first.
        self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y), ...] (empty to end)."""
        self.call("Input.dispatchTouchEvent",
                  {"type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})

    def tap(self, x, y):
        self.touch("touchStart", [(x, y)])
        self.touch("touchEnd", [])

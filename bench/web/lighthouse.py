#!/usr/bin/python3
"""Lighthouse's figures for the browser site as players get it: the site served by
tessarin-server on 127.0.0.1, audited in Debian's headless Chromium, `--runs` times for the
mobile profile (simulated slow 4G, a processor 4x slower) and as many for the desktop; each
figure is the median of its runs. Then what the first visit downloads, file by file, as the
median mobile run counted it (bytes on the wire, and the file's size once decoded).

    bench/web/lighthouse.py [--build build-web] [--runs 3] [--keep FOLDER]

The site and the server come from a web build with the tests (bash scripts/web/build.sh with
TESSARIN_WEB_TESTS=ON builds the native server beside it, in build-web-host). Lighthouse is
installed by bench/web/install-lighthouse.sh into <build>/bench/lighthouse on the first run.
The reports of every run are kept in --keep (default <build>/bench/lighthouse-runs)."""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))

CATEGORIES = ["performance", "accessibility", "best-practices", "seo"]
# The timings, in milliseconds, and the bytes.
AUDITS = ["first-contentful-paint", "largest-contentful-paint", "speed-index", "interactive",
          "total-blocking-time", "mainthread-work-breakdown", "bootup-time",
          "total-byte-weight"]


class Server:
    """tessarin-server serving `site` on a free port of 127.0.0.1."""

    def __init__(self, program, site):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--site", site],
                                        stdout=subprocess.PIPE, stderr=self.log,
                                        start_new_session=True)
        first = self.process.stdout.readline().decode()
        found = re.match(r"listening on 127\.0\.0\.1:(\d+)", first)
        if not found:
            self.close()
            sys.exit("tessarin-server did not start: %r" % first)
        self.url = "http://127.0.0.1:%s/" % found.group(1)

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(10)


def lighthouse(folder, url, preset, out):
    """One audit into `out` (its JSON report)."""
    chromium = shutil.which("chromium")
    if chromium is None:
        sys.exit("chromium is not installed")
    profile = tempfile.mkdtemp(prefix="tessarin-lighthouse-")
    args = [os.path.join(folder, "node_modules", ".bin", "lighthouse"), url,
            "--chrome-flags=--headless=new --no-sandbox --user-data-dir=" + profile,
            "--output=json", "--output-path=" + out, "--quiet",
            "--only-categories=" + ",".join(CATEGORIES)]
    if preset == "desktop":
        args.append("--preset=desktop")
    env = dict(os.environ, CHROME_PATH=chromium)
    try:
        subprocess.run(args, env=env, check=True)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    with open(out) as f:
        return json.load(f)


def figures(report):
    got = {name: report["categories"][name]["score"] for name in CATEGORIES}
    for name in AUDITS:
        got[name] = report["audits"][name].get("numericValue")
    return got


def median_run(reports):
    """The run whose performance score is the median one."""
    ordered = sorted(reports, key=lambda r: r["categories"]["performance"]["score"] or 0)
    return ordered[len(ordered) // 2]


def print_profile(name, reports):
    runs = [figures(r) for r in reports]
    print("\n%s (%d runs)" % (name, len(runs)))
    print("%-28s %10s   %s" % ("figure", "median", "runs"))
    for key in CATEGORIES + AUDITS:
        values = [r[key] for r in runs]
        if any(v is None for v in values):
            continue
        if key in CATEGORIES:
            shown = ["%d" % round(100 * v) for v in values]
            med = "%d" % round(100 * statistics.median(values))
        elif key == "total-byte-weight":
            shown = ["%d" % v for v in values]
            med = "%d" % statistics.median(values)
        else:
            shown = ["%.0f" % v for v in values]
            med = "%.0f ms" % statistics.median(values)
        print("%-28s %10s   %s" % (key, med, " ".join(shown)))


def print_bytes(report, url):
    """The first visit's downloads by file: bytes on the wire and decoded."""
    items = report["audits"]["network-requests"]["details"]["items"]
    print("\nfirst visit, by file (the median mobile run)")
    print("%-32s %10s %10s" % ("file", "transfer", "decoded"))
    total = total_raw = 0
    for item in sorted(items, key=lambda i: -i.get("transferSize", 0)):
        name = item["url"][len(url):] if item["url"].startswith(url) else item["url"]
        transfer = item.get("transferSize", 0)
        raw = item.get("resourceSize", 0)
        total += transfer
        total_raw += raw
        print("%-32s %10d %10d" % (name or "(the page)", transfer, raw))
    print("%-32s %10d %10d" % ("total", total, total_raw))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(root, "build-web"))
    parser.add_argument("--host", default=None,
                        help="the native build with tessarin-server (default <build>-host)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", default=None)
    parser.add_argument("--only", choices=["mobile", "desktop"], default=None)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    host = os.path.abspath(args.host or build + "-host")
    server_program = os.path.join(host, "server", "tessarin-server")
    site = os.path.join(build, "app")
    if not os.path.isfile(os.path.join(site, "tessarin.wasm")):
        sys.exit("no built site in %s (bash scripts/web/build.sh)" % site)
    if not os.access(server_program, os.X_OK):
        sys.exit("no %s (TESSARIN_WEB_TESTS=ON bash scripts/web/build.sh)" % server_program)
    folder = os.path.join(build, "bench", "lighthouse")
    subprocess.run([os.path.join(here, "install-lighthouse.sh"), folder], check=True)
    keep = args.keep or os.path.join(build, "bench", "lighthouse-runs")
    os.makedirs(keep, exist_ok=True)

    server = Server(server_program, site)
    try:
        results = {}
        for preset in ["mobile", "desktop"]:
            if args.only and preset != args.only:
                continue
            results[preset] = [
                lighthouse(folder, server.url, preset,
                           os.path.join(keep, "%s-%d.json" % (preset, run + 1)))
                for run in range(args.runs)]
    finally:
        server.close()
    for preset, reports in results.items():
        print_profile(preset, reports)
    if "mobile" in results:
        print_bytes(median_run(results["mobile"]), server.url)


if __name__ == "__main__":
    main()

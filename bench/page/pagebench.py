#!/usr/bin/env python3
"""Figures of the kiosk machine's own page: what it costs the kiosk, and how soon it answers.

    bench/page/pagebench.py [--cores 2,3] [-n RUNS] [--emulated-page 'CMD ...'] \
        --page 'CMD ...' -- KIOSK [ARG ...]

Four figures, each printed as a table with its parts:

1. start-up: the kiosk started on a private Xvfb display, as bench/perf/startup.py starts it
   (exec to the MapNotify of its window), on a data folder of --records records; alone, and
   with velkorand-page started at the same moment on the same folder, as its unit runs it
   (nice 19, idle processor and disk scheduling), which then checks in.txt on a thread of its
   own; and, to show what the low priority buys, with the page at normal priority. Runs
   alternate, their order turned each round, after one warm-up round. With --idle-cgroup, also
   with the page in a processor control group marked idle (cpu.idle), what systemd's
   CPUWeight=idle gives a service.
2. the first screen: from the login form's POST to the status page received whole (the
   redirect and the status's GET, each timed), a fresh login each time, once the page is up:
   with a small data folder, and with the --records folder once the page's check of it is
   cached; for --page and for --emulated-page (the arm64 build through qemu-user).
3. an upload: a data file of --upload-records records (another seed than the kiosk's)
   sent to the page while the kiosk shows the --records folder, checked, taken, and the
   kiosk started again until its window maps. Parts: sending, the page's check, the take
   (the file written, the restart asked), the old kiosk's stop, the new kiosk's start-up.
   The page's restart command is bench/page/ask-restart, which asks this script through a
   pipe, as the page asks root's path unit on the machine.
4. memory of the page's process (VmRSS and VmHWM): idle after its start with the --records
   file checked; while it holds an upload for the operator's confirm; the peak of the upload,
   its high-water mark reset (/proc/PID/clear_refs) once the page was idle.

--cores pins this script and all it starts (Xvfb, the kiosk, the page, qemu) to those
processors, as the budgets are for a 2-core machine. Every process started here is ended by
its own id. Figures fail nothing; the exit status is 1 only when a run could not be made
(the window never mapped, the page refused the login, the upload was not taken).
"""

import argparse
import http.client
import json
import os
import queue
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "perf"))
import kioskperf as kp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ASK_RESTART = os.path.join(HERE, "ask-restart")
PASSWORD = "bench lamp 7"
# As the page's unit runs it: below the kiosk in the processor's and the disk's queues.
AS_THE_UNIT = ["nice", "-n", "19", "ionice", "-c", "3", "chrt", "--idle", "0"]
# Waits for a window or a page, never a figure: an emulated check of a million records takes
# half a minute, more on a busy machine.
PATIENCE = 300


class Page:
    """velkorand-page on 127.0.0.1 at a free port, serving `folder`."""

    def __init__(self, command, folder, state, priority, restart_pipe=None, cgroup=None,
                 shown_file=None):
        self.port = free_port()
        self.host = f"127.0.0.1:{self.port}"
        password_file = os.path.join(state, "password")
        with open(password_file, "w") as f:
            f.write(PASSWORD + "\n")
        log = os.path.join(state, "kiosk.log")
        with open(log, "w") as f:
            f.writelines(f"2027-01-04T08:00:{i % 60:02d}+0000 velkorand-kiosk: a line of the log\n"
                         for i in range(200))
        argv = command + [f"--files={folder}", "--listen=127.0.0.1", f"--port={self.port}",
                          f"--password-file={password_file}", f"--log=tail -n 200 {log}"]
        if restart_pipe:
            argv.append(f"--restart-kiosk={ASK_RESTART} {restart_pipe}")
        if shown_file:
            argv.append(f"--shown-file={shown_file}")
        for path in (folder, state):
            if " " in path:
                raise kp.HarnessError(f"the page's commands are split at spaces: {path!r} has one")
        self.stderr = tempfile.TemporaryFile()
        prefix = AS_THE_UNIT if priority == "unit" else []
        if cgroup:
            # Into the group before the page starts, so that every thread it makes is in it.
            prefix = ["sh", "-c", 'echo $$ >"$0/cgroup.procs" && exec "$@"', cgroup] + prefix
        self.proc = subprocess.Popen(prefix + argv,
                                     stdin=subprocess.DEVNULL, stdout=self.stderr,
                                     stderr=self.stderr, start_new_session=True)
        # The page's own process: nice, ionice and chrt each exec the next, and qemu-user is
        # the process that runs an emulated page.
        self.pid = self.proc.pid
        self.cookie = None

    def wait_listening(self):
        deadline = time.perf_counter() + PATIENCE
        while time.perf_counter() < deadline:
            if self.proc.poll() is not None:
                raise kp.HarnessError("the page ended: " + kp.describe(self.proc, self.stderr))
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.005)
        raise kp.HarnessError("the page never listened: " + kp.describe(self.proc, self.stderr))

    def stop(self):
        kp.stop(self.proc, group=True)
        self.stderr.close()

    # --- HTTP, one request a connection, as the page serves them ---------------------------
    def headers(self, post):
        found = {"Host": self.host}
        if self.cookie:
            found["Cookie"] = self.cookie
        if post:
            found["Origin"] = "http://" + self.host
        return found

    def get(self, path):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=PATIENCE)
        try:
            connection.request("GET", path, headers=self.headers(False))
            response = connection.getresponse()
            return response.status, response.read().decode("utf-8", "replace")
        finally:
            connection.close()

    def post_form(self, path, fields):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=PATIENCE)
        try:
            headers = dict(self.headers(True), **{"Content-Type": "application/x-www-form-urlencoded"})
            connection.request("POST", path, body=urllib.parse.urlencode(fields), headers=headers)
            response = connection.getresponse()
            response.read()
            return response
        finally:
            connection.close()

    def log_in(self):
        """The login's POST, then the status it sends to; (login s, status s, status text)."""
        self.cookie = None
        t0 = time.perf_counter()
        response = self.post_form("/login", {"password": PASSWORD})
        t1 = time.perf_counter()
        cookie = re.match(r"(velkorand_page=[^;]+)", response.getheader("Set-Cookie") or "")
        if response.status != 303 or not cookie:
            raise kp.HarnessError(f"the login was refused (HTTP {response.status})")
        self.cookie = cookie.group(1)
        status, text = self.get(response.getheader("Location") or "/")
        t2 = time.perf_counter()
        if status != 200 or "/logout" not in text:
            raise kp.HarnessError(f"no status page after the login (HTTP {status})")
        return t1 - t0, t2 - t1, text

    def wait_checked(self):
        """Logs in until the status shows every file's check done."""
        deadline = time.perf_counter() + PATIENCE
        while time.perf_counter() < deadline:
            text = self.log_in()[2]
            if "Being checked" not in text:
                return text
            time.sleep(0.2)
        raise kp.HarnessError("the page's check of in.txt never ended")

    def upload(self, name, data, token):
        """Sends `data` as the page's form does; (sent s, checked s, answer text)."""
        boundary = "benchboundary7d1f"
        head = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n{token}\r\n"
                f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"{name}\"\r\n"
                "Content-Type: text/plain\r\n\r\n").encode()
        tail = f"\r\n--{boundary}--\r\n".encode()
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=PATIENCE)
        try:
            t0 = time.perf_counter()
            connection.putrequest("POST", "/files/" + name, skip_host=True)
            for key, value in self.headers(True).items():
                connection.putheader(key, value)
            connection.putheader("Content-Type", f"multipart/form-data; boundary={boundary}")
            connection.putheader("Content-Length", str(len(head) + len(data) + len(tail)))
            connection.endheaders()
            connection.send(head)
            connection.send(data)
            connection.send(tail)
            t1 = time.perf_counter()
            response = connection.getresponse()
            text = response.read().decode("utf-8", "replace")
            t2 = time.perf_counter()
        finally:
            connection.close()
        if response.status != 200 or f"/files/{name}/take" not in text:
            raise kp.HarnessError(f"the upload was not offered to take (HTTP {response.status})")
        return t1 - t0, t2 - t1, text


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class IdleGroup:
    """A control group of the processor's whose tasks run only when nothing else would
    (cpu.idle), as systemd's CPUWeight=idle makes a service's; None where the machine has no
    such group to make (cgroup v2 without the cpu controller given to its children)."""

    def __init__(self, state):
        self.path = None
        for root in ("/sys/fs/cgroup/cpu", "/sys/fs/cgroup"):
            controls = os.path.join(root, "cgroup.subtree_control")
            if os.path.exists(os.path.join(root, "cpu.idle")) or (
                    os.path.exists(controls) and "cpu" in open(controls).read().split()):
                path = os.path.join(root, "page-bench-" + os.path.basename(state))
                try:
                    os.mkdir(path)
                    with open(os.path.join(path, "cpu.idle"), "w") as f:
                        f.write("1")
                    self.path = path
                except OSError:
                    if os.path.isdir(path):
                        os.rmdir(path)
                break

    def remove(self):
        if self.path:
            os.rmdir(self.path)


def token_of(text):
    found = re.search(r'name="token" value="([^"]+)"', text)
    if not found:
        raise kp.HarnessError("no token on the page")
    return found.group(1)


def cpu_ms(pid):
    """Processor time of pid's threads so far, from the scheduler's own accounting (ns); the
    page checks a large file on a thread of its own, which the process's first task leaves out."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return total / 1e6


def memory_of(pid):
    """(VmRSS, VmHWM) of pid alone, in MiB."""
    found = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("VmRSS:", "VmHWM:")):
                found[line.split(":")[0]] = int(line.split()[1]) / 1024
    return found["VmRSS"], found["VmHWM"]


def ms(values):
    med, p25, p75 = kp.summary(values)
    return (f"{med * 1000:.1f}", f"{p25 * 1000:.1f}-{p75 * 1000:.1f}",
            f"{min(values) * 1000:.1f}-{max(values) * 1000:.1f}")


def copy_folder(source, state, name):
    folder = os.path.join(state, name)
    shutil.copytree(source, folder, ignore=shutil.ignore_patterns(".complete"))
    return folder


# ------------------------------------------------------------------------------- the figures
def startup_figure(args, xs, state, results):
    folder = kp.data_dir(args.records, 1)
    group = IdleGroup(state) if args.idle_cgroup else None
    modes = ["page off", "page on, as its unit", "page on, normal priority"]
    if group and group.path:
        modes.insert(2, "page on, as its unit in an idle cgroup")
    samples = {mode: [] for mode in modes}
    # As on the machine: the kiosk says when it is on the screen, and the page waits for that
    # before it checks the files.
    shown = os.path.join(state, "shown")
    xs.env["VELKORAND_KIOSK_SHOWN_FILE"] = shown
    try:
        for rnd in range(args.runs + 1):  # round 0 warms the caches and is not recorded
            for k in range(len(modes)):
                mode = modes[(rnd + k) % len(modes)]
                page = None
                if os.path.exists(shown):
                    os.remove(shown)
                if mode != "page off":
                    page = Page(args.page, folder, state, "unit" if "unit" in mode else "normal",
                                cgroup=group.path if "cgroup" in mode else None, shown_file=shown)
                try:
                    kiosk = xs.start_kiosk(args.kiosk, folder, timeout=PATIENCE)
                    page_cpu = cpu_ms(page.pid) if page else None
                    try:
                        time.sleep(0.3)  # as bench/perf/startup.py reads the memory
                        hwm = kp.memory_kib(kiosk.proc.pid)[1]
                    finally:
                        xs.stop_kiosk(kiosk)
                finally:
                    if page:
                        page.stop()
                if rnd:
                    samples[mode].append({"s": kiosk.startup_s, "page_cpu_ms": page_cpu, "hwm_kib": hwm})
    finally:
        del xs.env["VELKORAND_KIOSK_SHOWN_FILE"]
        if group:
            group.remove()
    off = kp.summary([s["s"] for s in samples["page off"]])[0]
    rows = []
    for mode in modes:
        values = [s["s"] for s in samples[mode]]
        cpu = [s["page_cpu_ms"] for s in samples[mode] if s["page_cpu_ms"] is not None]
        rows.append([mode, len(values), *ms(values), kp.ratio(kp.summary(values)[0], off),
                     f"{kp.summary(cpu)[0]:.0f}" if cpu else "-",
                     f"{kp.summary([s['hwm_kib'] for s in samples[mode]])[0] / 1024:.1f}"])
    print(f"\n1. The kiosk's start-up (exec to its window mapped), {args.records} records in {folder}")
    kp.print_table(["run", "runs", "median ms", "quartiles", "min-max", "x off",
                    "page CPU ms by the map", "kiosk VmHWM MiB"], rows)
    results["startup"] = samples


def first_screen_figure(args, state, results):
    rows, raw = [], {}
    commands = [("native", args.page)]
    if args.emulated_page:
        commands.append(("emulated", args.emulated_page))
    for label, command in commands:
        for records in (100, args.records):
            folder = kp.data_dir(records, 1)
            page = Page(command, folder, state, args.page_priority)
            try:
                t0 = time.perf_counter()
                page.wait_listening()
                listening = time.perf_counter() - t0
                first = sum(page.log_in()[:2])  # its check of in.txt may be under way
                page.wait_checked()
                checked = time.perf_counter() - t0
                logins, statuses = [], []
                for _ in range(args.runs):
                    login, status, _ = page.log_in()
                    logins.append(login)
                    statuses.append(status)
                rss, hwm = memory_of(page.pid)
            finally:
                page.stop()
            totals = [a + b for a, b in zip(logins, statuses)]
            raw[f"{label} {records}"] = {"login_s": logins, "status_s": statuses,
                                         "listening_s": listening, "first_s": first, "checked_s": checked,
                                         "rss_mib": rss, "hwm_mib": hwm}
            rows.append([label, records, len(totals), *ms(totals), ms(logins)[0], ms(statuses)[0],
                         f"{listening * 1000:.0f}", f"{first * 1000:.1f}", f"{checked:.1f}",
                         f"{rss:.1f}", f"{hwm:.1f}"])
    print(f"\n2. The page's first screen: the login's POST to the status page received whole "
          f"(page at {args.page_priority} priority)")
    kp.print_table(["page", "records", "runs", "median ms", "quartiles", "min-max", "login ms",
                    "status ms", "exec to listening ms", "first, at once ms", "exec to check cached s",
                    "VmRSS MiB", "VmHWM MiB"], rows, left=2)
    results["first_screen"] = raw


def upload_figure(args, xs, state, results):
    shown = kp.data_dir(args.records, 1)
    sent_file = os.path.join(kp.data_dir(args.upload_records, 2), "in.txt")
    with open(sent_file, "rb") as f:
        data = f.read()
    pipe = os.path.join(state, "restart")
    os.mkfifo(pipe)
    # Opened for reading and writing, it never blocks and never ends, however many ask.
    pipe_fd = os.open(pipe, os.O_RDWR)
    asked = queue.Queue()

    def listen_for_restarts():
        with os.fdopen(pipe_fd, "rb", buffering=0) as stream:
            for _ in iter(stream.readline, b""):
                asked.put(time.perf_counter())

    threading.Thread(target=listen_for_restarts, daemon=True).start()
    samples = []
    for rnd in range(args.upload_runs):
        folder = copy_folder(shown, state, f"upload-{rnd}")
        kiosk = xs.start_kiosk(args.kiosk, folder, timeout=PATIENCE)
        page = Page(args.page, folder, state, "unit", restart_pipe=pipe)
        try:
            page.wait_listening()
            page.wait_checked()
            time.sleep(args.settle)  # the kiosk's index and the page's check are done
            pid = page.pid
            idle_rss, idle_hwm = memory_of(pid)
            with open(f"/proc/{pid}/clear_refs", "w") as f:
                f.write("5")  # the high-water mark from here on is the upload's
            token = token_of(page.log_in()[2])
            t0 = time.perf_counter()
            sending, checking, answer = page.upload("in.txt", data, token)
            held_rss, held_hwm = memory_of(pid)
            taken = {}

            def take():
                start = time.perf_counter()
                response = page.post_form("/files/in.txt/take", {"token": token_of(answer)})
                taken.update(status=response.status, start=start, end=time.perf_counter())

            taker = threading.Thread(target=take)
            taker.start()
            try:
                t_asked = asked.get(timeout=PATIENCE)
            except queue.Empty:
                raise kp.HarnessError("the page never asked for the kiosk to start again") from None
            xs.stop_kiosk(kiosk)
            t_stopped = time.perf_counter()
            kiosk = xs.start_kiosk(args.kiosk, folder, timeout=PATIENCE)
            t_mapped = t_stopped + kiosk.startup_s
            taker.join()
            if taken.get("status") != 303:
                raise kp.HarnessError(f"the take was refused (HTTP {taken.get('status')})")
            t_back = time.perf_counter()
            status, text = page.get("/")
            shown_back = time.perf_counter() - t_back
            if status != 200 or "is in place" not in text:
                raise kp.HarnessError("the status after the take does not say the file is in place")
            _, peak_hwm = memory_of(pid)
            with open(os.path.join(folder, "in.txt"), "rb") as f:
                if f.read() != data:
                    raise kp.HarnessError("the kiosk's folder does not hold the file sent")
        finally:
            page.stop()
            xs.stop_kiosk(kiosk)
            shutil.rmtree(folder, ignore_errors=True)
        samples.append({"sending": sending, "check": checking, "take": t_asked - taken["start"],
                        "take_answered": taken["end"] - taken["start"], "stop": t_stopped - t_asked,
                        "start": kiosk.startup_s, "total": t_mapped - t0, "shown_back": shown_back,
                        "idle_rss": idle_rss, "idle_hwm": idle_hwm, "held_rss": held_rss,
                        "held_hwm": held_hwm, "peak_hwm": peak_hwm})
    parts = [("sending (the form written to the socket)", "sending"),
             ("the page's check (the rest received, checked, answered)", "check"),
             ("the take: written, the restart asked", "take"),
             ("  (the take's answer, the restart command ended)", "take_answered"),
             ("the old kiosk's stop", "stop"),
             ("the new kiosk's start-up to its window mapped", "start"),
             ("whole: the upload's first byte to the window mapped", "total"),
             ("after it: the status page showing the new file", "shown_back")]
    print(f"\n3. An upload of {len(data) / 2**20:.1f} MiB ({args.upload_records} records) to the kiosk "
          f"showing it ({args.upload_runs} runs; the page as its unit runs it)")
    kp.print_table(["part", "median ms", "quartiles", "min-max"],
                   [[label, *ms([s[key] for s in samples])] for label, key in parts])
    print(f"\n4. The page's memory (VmRSS / VmHWM of its process), {args.upload_records}-record upload")
    mib = lambda key: f"{kp.summary([s[key] for s in samples])[0]:.1f}"  # noqa: E731
    kp.print_table(["moment", "VmRSS MiB", "VmHWM MiB"], [
        [f"idle after its start, its check of {args.records} records done", mib("idle_rss"),
         mib("idle_hwm")],
        ["holding the upload for the confirm (peak: since idle)", mib("held_rss"), mib("held_hwm")],
        ["after the take and the restart (peak: since idle)", "-", mib("peak_hwm")],
    ])
    results["upload"] = samples


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--page", required=True, help="velkorand-page, one shell-quoted string")
    ap.add_argument("--emulated-page", help="the arm64 page through qemu-user, one shell-quoted string")
    ap.add_argument("-n", "--runs", type=int, default=21,
                    help="recorded runs of figures 1 and 2 (default 21)")
    ap.add_argument("--upload-runs", type=int, default=3, help="runs of the upload (default 3)")
    ap.add_argument("--records", type=int, default=1_000_000, help="records of the kiosk's in.txt")
    ap.add_argument("--upload-records", type=int, default=1_000_000, help="records of the upload")
    ap.add_argument("--cores", help="processors to pin everything to, e.g. 2,3")
    ap.add_argument("--page-priority", choices=["unit", "normal"], default="unit",
                    help="the page's priority for figure 2: as its unit runs it (default), or normal")
    ap.add_argument("--idle-cgroup", action="store_true",
                    help="figure 1 also with the page in a processor group of its own marked idle "
                         "(made for the run and removed; needs root)")
    ap.add_argument("--only", default="startup,first-screen,upload",
                    help="a comma-separated choice of startup, first-screen, upload")
    ap.add_argument("--settle", type=float, default=1.0,
                    help="seconds the kiosk and the page are left idle before an upload (default 1)")
    ap.add_argument("--json", help="write the raw samples to this file")
    ap.add_argument("kiosk", nargs="+", help="the kiosk command, after --")
    args = ap.parse_args()
    if args.runs < 1 or args.upload_runs < 1:
        ap.error("runs must be at least 1")
    args.kiosk = kp.absolutize(args.kiosk)
    args.page = kp.absolutize(shlex.split(args.page))
    args.emulated_page = kp.absolutize(shlex.split(args.emulated_page)) if args.emulated_page else None
    figures = set(args.only.split(","))
    kp.install_sigterm()
    if args.cores:
        os.sched_setaffinity(0, {int(c) for c in args.cores.split(",")})
    print(f"processors: {sorted(os.sched_getaffinity(0))} of {os.cpu_count()}; "
          f"load average {os.getloadavg()[0]:.1f} at the start")
    results = {}
    state = tempfile.mkdtemp(prefix="page-bench-")
    try:
        with kp.XSession() as xs:
            if "startup" in figures:
                startup_figure(args, xs, state, results)
            if "first-screen" in figures:
                first_screen_figure(args, state, results)
            if "upload" in figures:
                upload_figure(args, xs, state, results)
    except kp.HarnessError as error:
        sys.exit(f"pagebench: {error}")
    finally:
        shutil.rmtree(state, ignore_errors=True)
    print(f"load average {os.getloadavg()[0]:.1f} at the end")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()

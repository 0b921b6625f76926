"""Shared pieces of the kiosk performance harness (standard library only).

- XSession: a private Xvfb display (-displayfd picks a free number, -noreset keeps the
  server from resetting between clients), an `xev` listener on the root window's
  substructure (MapNotify of top-level windows, with the time each event reached us), and
  a long-lived `xdotool -` process used to release the mouse button at a known moment.
- Kiosk start-up timing: from just before the exec to the MapNotify of the top-level window
  titled "Velkorand Escaperoom". Tk maps a top-level window only after its pending idle
  work (geometry management of the widgets) is done, so at that moment the widgets exist
  and are laid out; the tree is checked once with xwininfo.
- Memory: VmRSS and VmHWM from /proc/PID/status, summed over the process and its children.
- Test data: deterministic in.txt files (seeded) and a generated brevolt.png, in
  kiosk-perf/ of the temporary folder (TMPDIR, else the system's).

Every process started here is ended by its own id (process group of a kiosk we started).
"""

import os
import random
import re
import select
import signal
import statistics
import struct
import subprocess
import tempfile
import threading
import time
import zlib

TITLE = "Velkorand Escaperoom"
DIALOG_TITLES = ("Error", "Waarschuwing", "Waarschuwing!")
HERE = os.path.dirname(os.path.abspath(__file__))
FLOOR_TCL = os.path.join(HERE, "floor.tcl")
DATA_ROOT = os.path.join(tempfile.gettempdir(), "kiosk-perf")

# The search target is the last record of every generated file; its first name and surname
# are in no pool below, so no earlier record can match it. The miss pair is in no record.
TARGET = ("Quirijn Zwaneveld", "Nederland", "Zwolle", "Gevonden! Dit is het laatste record, regel {n}.")
MISS = ("Niemand Onbekend", "Nergensland")
DATA_VERSION = 1  # part of the data folder's name: bump it when the generator changes


class HarnessError(RuntimeError):
    pass


# --------------------------------------------------------------------------------- X side
class Event:
    __slots__ = ("t", "kind", "window", "geometry")

    def __init__(self, t, kind, window, geometry):
        self.t, self.kind, self.window, self.geometry = t, kind, window, geometry


class EventStream:
    """Runs `xev ARGS` and records each event with the perf_counter time its first line arrived."""

    def __init__(self, args, env):
        self.proc = subprocess.Popen(
            ["stdbuf", "-oL", "xev"] + args,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        self.events = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        # xev writes "\n<Kind> event, serial ..., window 0x..,\n    event 0x.., window 0x.., ...\n":
        # the second line names the window concerned (and, for ConfigureNotify, its geometry).
        first, t = None, None
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").strip()
            if re.match(r"\w+ event, serial", line):
                first, t = line, time.perf_counter()
            elif first is not None and line:
                self._add(t, first + " " + line)
                first = None

    def _add(self, t, text):
        kind = re.match(r"(\w+) event", text)
        windows = re.findall(r"window (0x[0-9a-f]+)", text)
        if not kind or not windows:
            return
        geom = re.search(r"\((-?\d+),(-?\d+)\), width (\d+), height (\d+)", text)
        event = Event(t, kind.group(1), int(windows[-1], 16), tuple(map(int, geom.groups())) if geom else None)
        with self.cond:
            self.events.append(event)
            self.cond.notify_all()

    def mark(self):
        with self.cond:
            return len(self.events)

    def wait(self, start, predicate, timeout):
        """First event at index >= start that satisfies predicate: (index, event), or None on timeout."""
        deadline = time.perf_counter() + timeout
        with self.cond:
            i = start
            while True:
                while i < len(self.events):
                    if predicate(self.events[i]):
                        return i, self.events[i]
                    i += 1
                left = deadline - time.perf_counter()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def close(self):
        stop(self.proc)


def stop(proc, group=False):
    """End a process that this harness started, by its id (and its process group if asked)."""
    if proc is None or proc.poll() is not None:
        return
    try:
        if group:
            os.killpg(proc.pid, signal.SIGTERM)
        else:
            proc.terminate()
        proc.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(proc.pid, signal.SIGKILL) if group else proc.kill()
        except ProcessLookupError:
            pass
        proc.wait()


class Kiosk:
    def __init__(self, proc, window, startup_s, log):
        self.proc, self.window, self.startup_s, self.log = proc, window, startup_s, log


class XSession:
    def __init__(self, size="1280x1024"):
        self.xvfb = None
        self.streams = []
        self.driver = None
        read_fd, write_fd = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24",
                 "-nolisten", "tcp", "-noreset", "-dpi", "96"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            )
            os.close(write_fd)
            number = b""
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_fd], [], [], 10)
                chunk = os.read(read_fd, 16) if ready else b""
                if not chunk:
                    raise HarnessError("Xvfb did not report its display number")
                number += chunk
        finally:
            os.close(read_fd)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.root = self.listen(["-root", "-event", "substructure"])
        self.driver = subprocess.Popen(
            ["stdbuf", "-oL", "xdotool", "-"], env=self.env, text=True,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        )
        time.sleep(0.3)  # let xev select its events before anything is mapped

    def listen(self, args):
        stream = EventStream(args, self.env)
        self.streams.append(stream)
        return stream

    def close(self):
        if self.driver is not None and self.driver.poll() is None:
            self.driver.stdin.close()
            stop(self.driver)
        for stream in self.streams:
            stream.close()
        stop(self.xvfb)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- small X helpers ------------------------------------------------------------------
    def run(self, *argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True).stdout

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def window_name(self, window):
        return self.run("xdotool", "getwindowname", str(window)).rstrip("\n")

    def tree(self, window):
        """Descendants of `window` as dicts: id, depth (1 = child), parent, w, h, x, y (absolute)."""
        nodes, stack = [], []
        for line in self.run("xwininfo", "-tree", "-id", str(window)).splitlines():
            m = re.match(r"^( +)(0x[0-9a-f]+) .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
            if not m:
                continue
            indent = len(m.group(1))
            while stack and stack[-1][0] >= indent:
                stack.pop()
            node = {"id": int(m.group(2), 16), "depth": len(stack) + 1,
                    "parent": stack[-1][1]["id"] if stack else window,
                    "w": int(m.group(3)), "h": int(m.group(4)), "x": int(m.group(5)), "y": int(m.group(6))}
            nodes.append(node)
            stack.append((indent, node))
        return nodes

    def release_button(self):
        """Release mouse button 1 through the resident xdotool; returns (t_sent, t_acked).

        The release reaches the server between the two times: getmouselocation is a round
        trip issued after the release on the same connection."""
        t_sent = time.perf_counter()
        self.driver.stdin.write("mouseup 1\ngetmouselocation\n")
        self.driver.stdin.flush()
        self.driver.stdout.readline()
        return t_sent, time.perf_counter()

    # --- kiosk lifecycle ------------------------------------------------------------------
    def start_kiosk(self, argv, cwd, timeout=120.0):
        """Start argv in cwd and wait for its main window; returns a Kiosk with startup_s."""
        mark = self.root.mark()
        log = tempfile.TemporaryFile()
        t0 = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
        deadline = t0 + timeout
        try:
            while True:
                found = self.root.wait(mark, lambda e: e.kind == "MapNotify", max(0.0, deadline - time.perf_counter()))
                if found is None:
                    raise HarnessError(f"no window titled {TITLE!r} within {timeout:.0f} s: {describe(proc, log)}")
                mark = found[0] + 1
                name = self.window_name(found[1].window)
                if name == TITLE:
                    return Kiosk(proc, found[1].window, found[1].t - t0, log)
                if name in DIALOG_TITLES:
                    raise HarnessError(f"start-up dialog {name!r} appeared (is the work directory complete?)")
        except BaseException:
            stop(proc, group=True)
            raise

    def stop_kiosk(self, kiosk):
        stop(kiosk.proc, group=True)
        kiosk.log.close()


def describe(proc, log):
    state = "still running" if proc.poll() is None else f"exit status {proc.returncode}"
    log.seek(0)
    tail = log.read()[-400:].decode("utf-8", "replace").strip()
    return state + (f"; stderr: {tail}" if tail else "")


# ----------------------------------------------------------------------------------- memory
def memory_kib(pid):
    """(VmRSS, VmHWM) in KiB, summed over pid and its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    rss = hwm = 0
    todo = [pid]
    while todo:
        p = todo.pop()
        todo.extend(children.get(p, []))
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        rss += int(line.split()[1])
                    elif line.startswith("VmHWM:"):
                        hwm += int(line.split()[1])
        except OSError:
            pass
    return rss, hwm


# ------------------------------------------------------------------------------------- data
FIRST = ("Jan Piet Sanne Lotte Daan Emma Noah Sem Julia Zoë Anaïs Chloé Søren Åsa Björn Jürgen "
         "Łukasz Małgorzata Çağla Ömer İpek José Inês François Noémie Siobhán Håkon Þóra Zoltán "
         "Tomáš Jiří Mateo Fatima Youssef Mehmet Aylin Liam Olivia Lucas Mila Finn Tess Bram "
         "Fleur Thijs Roos Ilse Gert-Jan Marloes Joëlle Senna Kees Wouter Anouk Niels Eline").split()
LAST = ("de Vries|Jansen|van den Berg|Bakker|Visser|Smit|Meijer|de Boer|Mulder|Peeters|Janssens|"
        "Maes|Müller|Schäfer|Groß|Nowak|Kowalski|Wiśniewski|Yılmaz|Öztürk|Çelik|García|Núñez|"
        "Dubois|Lefèvre|Ó Briain|Håkansson|Sørensen|Novák|Dvořák|Horváth|van Dijk|Hendriks|"
        "Dekker|van Leeuwen|de Graaf|Vermeulen|Claes|Willems|Goossens").split("|")
PLACES = {
    "Nederland": "Amsterdam|Rotterdam|Utrecht|Den Haag|Eindhoven|Groningen|'s-Hertogenbosch|Zwolle",
    "België": "Antwerpen|Gent|Brugge|Liège|Leuven|Namen",
    "Duitsland": "Köln|Düsseldorf|München|Münster|Aken",
    "Frankrijk": "Lille|Parijs|Besançon|Nîmes",
    "Polen": "Kraków|Łódź|Gdańsk|Poznań",
    "Turkije": "İstanbul|İzmir|Ankara",
    "Zweden": "Göteborg|Malmö|Umeå",
    "Denemarken": "Århus|Odense|København",
    "IJsland": "Reykjavík|Akureyri",
    "Zwitserland": "Zürich|Genève|Bern",
    "Tsjechië": "Brno|Plzeň|Praag",
    "Spanje": "Sevilla|Málaga|A Coruña",
    "Curaçao": "Willemstad",
}
COUNTRIES = list(PLACES)
RESULTS = (
    "Gefeliciteerd {f}! Jullie ontsnapten in {m} minuten en {s} seconden.",
    "De code voor de volgende kamer is {code}.",
    "Helaas, de tijd was om. Probeer het nog eens, {f}!",
    "Jullie team eindigde op plaats {r} van {t}, met {h} hints.",
    "Welkom terug, {f}; jullie beste tijd blijft {m}:{s:02d}.",
    "Zoek de sleutel onder de klok, achter het schilderij en in de oude kist.",
)


def data_dir(records, seed):
    """A folder in the temporary one with in.txt (records lines, last = TARGET) and brevolt.png; reused
    when an earlier run made it with the same records count and seed."""
    folder = os.path.join(DATA_ROOT, f"records-{records}-seed-{seed}-v{DATA_VERSION}")
    stamp = os.path.join(folder, ".complete")
    if os.path.exists(stamp):
        return folder
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(seed * 1_000_003 + records)
    with open(os.path.join(folder, "in.txt"), "w", encoding="utf-8", newline="\n") as out:
        lines = []
        for i in range(records - 1):
            first = rnd.choice(FIRST)
            country = rnd.choice(COUNTRIES)
            text = rnd.choice(RESULTS).format(
                f=first, m=rnd.randint(20, 59), s=rnd.randint(0, 59), code=rnd.randint(1000, 9999),
                r=rnd.randint(1, 500), t=500, h=rnd.randint(0, 5))
            lines.append(f"{first} {rnd.choice(LAST)},{country},{rnd.choice(PLACES[country].split('|'))},{text}\n")
            if len(lines) == 10000:
                out.writelines(lines)
                lines = []
        out.writelines(lines)
        name, country, city, text = TARGET
        out.write(f"{name},{country},{city},{text.format(n=records)}\n")
    write_png(os.path.join(folder, "brevolt.png"), 600, 214)
    open(stamp, "w").close()
    return folder


def write_png(path, width, height):
    """A small RGB gradient PNG, written with zlib alone."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes((30 + x * 200 // width, 60 + y * 150 // height, 140))
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------- helpers
def absolutize(argv):
    """Arguments naming an existing path relative to the caller's directory become absolute,
    since the kiosk runs in another working directory."""
    return [os.path.abspath(a) if not os.path.isabs(a) and os.path.exists(a) else a for a in argv]


def floor_argv(wish, *extra):
    return [wish, FLOOR_TCL] + list(extra)


def summary(values):
    """(median, p25, p75) of a non-empty list."""
    if len(values) == 1:
        return values[0], values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return statistics.median(values), q[0], q[2]


def print_table(header, rows, left=1):
    """Rows under a header; the first `left` columns flush left, the others right."""
    cells = [header] + [[str(c) for c in row] for row in rows]
    widths = [max(len(r[i]) for r in cells) for i in range(len(header))]
    for n, row in enumerate(cells):
        print("  ".join(c.ljust(w) if i < left else c.rjust(w) for i, (c, w) in enumerate(zip(row, widths))))
        if n == 0:
            print("  ".join("-" * w for w in widths))


def ratio(a, b):
    if a is None or not b:
        return "-"
    return f"{a / b:.2f}x" if a / b >= 0.1 else f"{a / b:.3f}x"


def _exit_on_signal(signum, frame):
    raise SystemExit(128 + signum)


def install_sigterm():
    """Turn SIGTERM into SystemExit so that `finally` blocks end what we started."""
    signal.signal(signal.SIGTERM, _exit_on_signal)

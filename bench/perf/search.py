#!/usr/bin/env python3
"""Search latency of a kiosk command on a large in.txt: a hit on the last record and a miss.

    bench/perf/search.py [-n ROUNDS] [--records 1000000] [--ref 'CMD ...'] [--no-floor] -- CMD [ARG ...]

Every command runs on its own Xvfb display, started once in the generated data folder. The
floor is `wish bench/perf/floor.tcl ui NAME`: the kiosk's fields, button and status line in plain
Tcl/Tk with no data, whose popup opens for NAME.

Finding the widgets: the main window's tree (xwininfo -tree) gives each widget window with
its absolute geometry. Widgets are grouped into rows by vertical position; the first two
rows of exactly two widgets are the "Naam:" and "Land:" rows, the right-hand widget of each
is the entry, and the single widget of the next row is the search button (the main window's fixed layout;
the status line may sit anywhere else). A field is filled by clicking it,
selecting all (Ctrl+/) and deleting, then `xdotool type`.

Timing: the button is pressed with one xdotool call; its release goes through a resident
`xdotool -` process, and the clock starts just before that release is written (the release
reaches the server before the following getmouselocation reply; the median of that reply
delay is printed as "release ack"). Tk runs the button's command on the release.
- hit: to the MapNotify of the new top-level window (the popup). Its close button (the
  lowest leaf window of the popup) is then clicked and its unmapping awaited.
- miss: to the first ConfigureNotify among the main window's widgets, i.e. the status line
  label being resized for "Geen match gevonden" (a hit in between empties it again). This
  shows only when the status label's size follows its text; when no such event comes within
  --miss-timeout the miss is reported as not measurable for that command.
Each round runs miss then hit on every command in turn (A B A B ...); round 0 is a warm-up.
"""

import argparse
import json
import shlex
import time

import kioskperf as kp


class Subject:
    """One kiosk command on its own display, with its form located."""

    def __init__(self, label, argv, workdir, timeout):
        self.label = label
        self.xs = kp.XSession()
        try:
            self.kiosk = self.xs.start_kiosk(argv, workdir, timeout)
            self.startup_ms = self.kiosk.startup_s * 1000
            for attempt in range(5):
                try:
                    self.name_entry, self.country_entry, self.button, top = find_form(self.xs, self.kiosk.window)
                    break
                except kp.HarnessError as exc:
                    if attempt == 4:
                        raise kp.HarnessError(f"{label}: {exc}") from None
                    time.sleep(0.5)
            self.form = self.xs.listen(["-id", str(top), "-event", "substructure"])
            time.sleep(0.3)
        except BaseException:
            self.close()
            raise
        self.samples = {"miss": [], "hit": [], "ack": []}
        self.miss_measurable = True

    def close(self):
        if getattr(self, "kiosk", None):
            self.xs.stop_kiosk(self.kiosk)
        self.xs.close()

    def fill(self, widget, text):
        x, y = center(widget)
        self.xs.xdo("mousemove", x, y, "click", 1)
        self.xs.xdo("key", "--clearmodifiers", "ctrl+slash", "BackSpace")
        self.xs.xdo("type", "--delay", 2, "--", text)

    def press_button(self):
        x, y = center(self.button)
        self.xs.xdo("mousemove", x, y, "mousedown", 1)
        time.sleep(0.05)
        marks = self.xs.root.mark(), self.form.mark()
        t_sent, t_ack = self.xs.release_button()
        self.samples["ack"].append((t_ack - t_sent) * 1000)
        return marks, t_sent

    def miss(self, timeout):
        self.fill(self.name_entry, kp.MISS[0])
        self.fill(self.country_entry, kp.MISS[1])
        (_, form_mark), t0 = self.press_button()
        found = self.form.wait(form_mark, lambda e: e.kind == "ConfigureNotify", timeout if self.miss_measurable else 2.0)
        if found is None:
            self.miss_measurable = False
        elif self.miss_measurable:
            self.samples["miss"].append((found[1].t - t0) * 1000)

    def hit(self, timeout):
        self.fill(self.name_entry, kp.TARGET[0])
        self.fill(self.country_entry, kp.TARGET[1])
        (root_mark, _), t0 = self.press_button()
        found = self.xs.root.wait(
            root_mark, lambda e: e.kind == "MapNotify" and e.window != self.kiosk.window, timeout)
        if found is None:
            raise kp.HarnessError(f"{self.label}: no popup within {timeout:.0f} s after the button")
        popup = found[1]
        name = self.xs.window_name(popup.window)
        if name.startswith("Waarschuwing"):
            raise kp.HarnessError(f"{self.label}: dialog {name!r} instead of a popup (fields not filled?)")
        self.samples["hit"].append((popup.t - t0) * 1000)
        self.close_popup(popup.window)

    def close_popup(self, window):
        nodes = self.xs.tree(window)
        leaves = [n for n in nodes if not any(m["parent"] == n["id"] for m in nodes)]
        button = max(leaves, key=lambda n: n["y"] + n["h"])
        mark = self.xs.root.mark()
        x, y = center(button)
        self.xs.xdo("mousemove", x, y, "click", 1)
        gone = self.xs.root.wait(mark, lambda e: e.window == window and e.kind in ("UnmapNotify", "DestroyNotify"), 15)
        if gone is None:
            raise kp.HarnessError(f"{self.label}: popup did not close")
        time.sleep(0.1)


def center(widget):
    return widget["x"] + widget["w"] // 2, widget["y"] + widget["h"] // 2


def find_form(xs, window):
    """(name entry, country entry, search button, id of the window holding them)."""
    nodes = xs.tree(window)
    top = max((n for n in nodes if n["depth"] == 1), key=lambda n: n["w"] * n["h"])
    widgets = sorted((n for n in nodes if n["parent"] == top["id"]), key=lambda n: n["y"] + n["h"] / 2)
    rows = []
    for w in widgets:
        middle = w["y"] + w["h"] / 2
        if rows and rows[-1]["top"] <= middle <= rows[-1]["bottom"]:
            rows[-1]["items"].append(w)
        else:
            rows.append({"top": w["y"], "bottom": w["y"] + w["h"], "items": [w]})
    pairs = [i for i, r in enumerate(rows) if len(r["items"]) == 2]
    if len(pairs) < 2 or pairs[1] + 1 >= len(rows) or len(rows[pairs[1] + 1]["items"]) != 1:
        shape = [[(n["w"], n["h"], n["x"], n["y"]) for n in r["items"]] for r in rows]
        raise kp.HarnessError(f"main window does not show the kiosk's layout (two field rows, then the button): {shape}")
    name_entry = max(rows[pairs[0]]["items"], key=lambda n: n["x"])
    country_entry = max(rows[pairs[1]]["items"], key=lambda n: n["x"])
    return name_entry, country_entry, rows[pairs[1] + 1]["items"][0], top["id"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", "--rounds", type=int, default=7, help="recorded rounds (default 7)")
    ap.add_argument("--records", type=int, default=1_000_000, help="records of the generated in.txt")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--ref", help="a second kiosk command, one shell-quoted string")
    ap.add_argument("--wish", default="wish", help="wish binary for the floor (default: wish)")
    ap.add_argument("--no-floor", action="store_true", help="leave out the wish floor")
    ap.add_argument("--timeout", type=float, default=300, help="seconds to wait for start-up or a popup")
    ap.add_argument("--miss-timeout", type=float, default=20, help="seconds to wait for the status line")
    ap.add_argument("--json", help="write the raw samples to this file")
    ap.add_argument("cmd", nargs="+", help="the kiosk command, after --")
    args = ap.parse_args()
    if args.rounds < 1:
        ap.error("--rounds must be at least 1")
    kp.install_sigterm()

    workdir = kp.data_dir(args.records, args.seed)
    specs = [("kiosk: " + shlex.join(args.cmd), kp.absolutize(args.cmd))]
    if args.ref:
        specs.append(("ref: " + args.ref, kp.absolutize(shlex.split(args.ref))))
    if not args.no_floor:
        specs.append(("floor: wish floor.tcl ui", kp.floor_argv(args.wish, "ui", kp.TARGET[0])))

    subjects = []
    try:
        for label, argv in specs:
            subjects.append(Subject(label, argv, workdir, args.timeout))
        for rnd in range(args.rounds + 1):
            for s in subjects:
                s.miss(args.miss_timeout)
                s.hit(args.timeout)
                if rnd == 0:  # warm-up round
                    s.samples = {k: [] for k in s.samples}
    finally:
        for s in subjects:
            s.close()

    def median(s, key):
        return kp.summary(s.samples[key])[0] if s and s.samples[key] else None

    ref = subjects[1] if args.ref else None
    floor = None if args.no_floor else subjects[-1]
    rows = []
    for s in subjects:
        for key, what in (("miss", "miss: to status line resize"), ("hit", "hit: to popup mapped")):
            if not s.samples[key]:
                rows.append([s.label, what, "n/a", "-", "-", "-", "-"])
                continue
            m, p25, p75 = kp.summary(s.samples[key])
            rows.append([s.label, what, f"{m:.1f}", f"{p25:.1f}", f"{p75:.1f}",
                         kp.ratio(m, median(floor, key)), kp.ratio(m, median(ref, key))])
    print(f"search latency from button release; in.txt with {args.records} records ({workdir}); "
          f"{args.rounds} rounds; hit = last record {kp.TARGET[0]!r}/{kp.TARGET[1]!r}, "
          f"miss = {kp.MISS[0]!r}/{kp.MISS[1]!r}")
    kp.print_table(["command", "measure", "median ms", "p25", "p75", "x floor", "x ref"], rows, left=2)
    for s in subjects:
        print(f"{s.label}: start-up {s.startup_ms:.0f} ms; release ack median {median(s, 'ack'):.2f} ms")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({s.label: dict(s.samples, startup_ms=s.startup_ms) for s in subjects}, f, indent=1)


if __name__ == "__main__":
    main()

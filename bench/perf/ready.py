#!/usr/bin/env python3
"""Time to the first answer: exec -> main window mapped -> fields typed at once -> popup mapped.

    bench/perf/ready.py [-n ROUNDS] [--records 1000000] [--ref 'CMD ...'] -- CMD [ARG ...]

A program may map its window early and finish loading afterwards; this measures what a player
sees: the fields are filled and the button pressed the moment the main window maps, and the
clock stops when the popup for the last record maps. Memory (VmHWM of the process tree) is read
after the popup, when every record is loaded and indexed. The floor is `wish floor.tcl ui NAME`
(the form in plain Tcl/Tk, no data). Each round runs floor, kiosk (and --ref) in turn on one
Xvfb; round 0 is a warm-up.
"""

import argparse
import json
import shlex
import time

import kioskperf as kp
from search import center, find_form


def first_answer(xs, argv, workdir, timeout):
    kiosk = xs.start_kiosk(argv, workdir, timeout)
    t_start = time.perf_counter() - kiosk.startup_s
    try:
        for attempt in range(50):
            try:
                name_entry, country_entry, button, _ = find_form(xs, kiosk.window)
                break
            except kp.HarnessError:
                if attempt == 49:
                    raise
                time.sleep(0.02)
        for widget, text in ((name_entry, kp.TARGET[0]), (country_entry, kp.TARGET[1])):
            x, y = center(widget)
            xs.xdo("mousemove", x, y, "click", 1)
            xs.xdo("type", "--delay", 2, "--", text)
        x, y = center(button)
        xs.xdo("mousemove", x, y, "mousedown", 1)
        mark = xs.root.mark()
        xs.release_button()
        found = xs.root.wait(mark, lambda e: e.kind == "MapNotify" and e.window != kiosk.window, timeout)
        if found is None:
            raise kp.HarnessError(f"no popup within {timeout:.0f} s")
        name = xs.window_name(found[1].window)
        if name.startswith("Waarschuwing"):
            raise kp.HarnessError(f"dialog {name!r} instead of a popup")
        ready_ms = (found[1].t - t_start) * 1000
        time.sleep(0.2)
        rss, hwm = kp.memory_kib(kiosk.proc.pid)
        return {"map_ms": kiosk.startup_s * 1000, "ready_ms": ready_ms, "rss_kib": rss, "hwm_kib": hwm}
    finally:
        xs.stop_kiosk(kiosk)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", "--rounds", type=int, default=5)
    ap.add_argument("--records", type=int, default=1_000_000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--ref", help="a second kiosk command, one shell-quoted string")
    ap.add_argument("--wish", default="wish")
    ap.add_argument("--timeout", type=float, default=300)
    ap.add_argument("--json")
    ap.add_argument("cmd", nargs="+")
    args = ap.parse_args()
    kp.install_sigterm()
    workdir = kp.data_dir(args.records, args.seed)
    jobs = [("floor", kp.floor_argv(args.wish, "ui", kp.TARGET[0])), ("kiosk", kp.absolutize(args.cmd))]
    if args.ref:
        jobs.append(("ref", kp.absolutize(shlex.split(args.ref))))
    samples = {label: [] for label, _ in jobs}
    with kp.XSession() as xs:
        for rnd in range(args.rounds + 1):
            for label, argv in jobs:
                s = first_answer(xs, argv, workdir, args.timeout)
                if rnd:
                    samples[label].append(s)
    med = lambda label, key: kp.summary([s[key] for s in samples[label]])[0]
    rows = []
    for label, _ in jobs:
        rows.append([label, f"{med(label, 'map_ms'):.0f}", f"{med(label, 'ready_ms'):.0f}",
                     kp.ratio(med(label, "ready_ms"), med("floor", "ready_ms")),
                     f"{med(label, 'hwm_kib') / 1024:.1f}"])
    print(f"first answer; in.txt with {args.records} records; {args.rounds} rounds (medians)")
    kp.print_table(["command", "map ms", "first answer ms", "x floor", "peak MiB"], rows)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(samples, f, indent=1)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Start-up time and memory of a kiosk command, against the bare-wish floor.

    bench/perf/startup.py [-n RUNS] [--workdir DIR] [--ref 'CMD ...'] -- CMD [ARG ...]

Each run starts the command in the work directory on a private Xvfb display and times it
from just before the exec to the MapNotify of its "Velkorand Escaperoom" window; memory
(VmRSS, VmHWM of the process tree) is read --settle seconds later, then the process group is
ended. The floor is `wish bench/perf/floor.tcl` (title and 700x600 geometry only). Runs are
interleaved floor, kiosk[, ref], floor, kiosk ... after one unrecorded warm-up round.
Without --workdir a generated folder in the temporary folder is used (--records records, --seed).
"""

import argparse
import json
import shlex
import time

import kioskperf as kp


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", "--runs", type=int, default=11, help="recorded runs per command (default 11)")
    ap.add_argument("--workdir", help="folder holding in.txt and brevolt.png (default: generated)")
    ap.add_argument("--records", type=int, default=100, help="records of the generated in.txt (default 100)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--ref", help="a second kiosk command, one shell-quoted string (e.g. the peer)")
    ap.add_argument("--wish", default="wish", help="wish binary for the floor (default: wish)")
    ap.add_argument("--floor", choices=["bare", "window"], default="bare",
                    help="bare: title and geometry only (default); window: the kiosk's whole window "
                         "in wish (fonts, logo-sized photo, fields, button), no files read")
    ap.add_argument("--settle", type=float, default=0.3, help="seconds after mapping before memory is read")
    ap.add_argument("--json", help="write the raw samples to this file")
    ap.add_argument("cmd", nargs="+", help="the kiosk command, after --")
    args = ap.parse_args()
    if args.runs < 1:
        ap.error("--runs must be at least 1")
    kp.install_sigterm()

    workdir = args.workdir or kp.data_dir(args.records, args.seed)
    floor_args = ["ui", "-", "logo"] if args.floor == "window" else []
    commands = [("floor: wish floor.tcl " + " ".join(floor_args), kp.floor_argv(args.wish, *floor_args)),
                ("kiosk: " + shlex.join(args.cmd), kp.absolutize(args.cmd))]
    if args.ref:
        commands.append(("ref: " + args.ref, kp.absolutize(shlex.split(args.ref))))
    samples = {label: [] for label, _ in commands}
    windows = {}

    with kp.XSession() as xs:
        for rnd in range(args.runs + 1):  # round 0 warms caches and is not recorded
            for label, argv in commands:
                kiosk = xs.start_kiosk(argv, workdir)
                try:
                    time.sleep(args.settle)
                    rss, hwm = kp.memory_kib(kiosk.proc.pid)
                    if rnd == 0:
                        windows[label] = len(xs.tree(kiosk.window))
                finally:
                    xs.stop_kiosk(kiosk)
                if rnd:
                    samples[label].append({"ms": kiosk.startup_s * 1000, "rss_kib": rss, "hwm_kib": hwm})

    floor = kp.summary([s["ms"] for s in samples[commands[0][0]]])[0]
    ref = kp.summary([s["ms"] for s in samples[commands[2][0]]])[0] if args.ref else None
    rows = []
    for label, _ in commands:
        med, p25, p75 = kp.summary([s["ms"] for s in samples[label]])
        rows.append([label, len(samples[label]), f"{med:.1f}", f"{p25:.1f}", f"{p75:.1f}",
                     kp.ratio(med, floor), kp.ratio(med, ref),
                     f"{kp.summary([s['rss_kib'] for s in samples[label]])[0] / 1024:.1f}",
                     f"{kp.summary([s['hwm_kib'] for s in samples[label]])[0] / 1024:.1f}",
                     windows[label]])
    print(f"start-up to mapped main window; work directory {workdir}; display {xs.display}")
    kp.print_table(["command", "runs", "median ms", "p25", "p75", "x floor", "x ref",
                    "VmRSS MiB", "VmHWM MiB", "X windows"], rows)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"workdir": workdir, "samples": samples, "windows": windows}, f, indent=1)


if __name__ == "__main__":
    main()

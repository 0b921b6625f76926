#!/usr/bin/env python3
"""Start-up time and memory of a kiosk command as in.txt grows.

    bench/perf/datascale.py [-n ROUNDS] [--sizes 10000,100000,1000000] [--ref 'CMD ...'] -- CMD [ARG ...]

For each size a folder in kiosk-perf/ of the temporary folder holds a seeded in.txt (names,
countries, cities and Dutch result texts with some non-ASCII letters; the last record is the
search target) and a generated brevolt.png; folders are reused on later runs. Each
measurement is as in startup.py: exec to MapNotify of the main window, then VmRSS/VmHWM of
the process tree.
One round runs the wish floor once and then every size for the kiosk (and --ref), in the
same order each round; round 0 warms the page cache and is not recorded.
"""

import argparse
import json
import os
import shlex
import time

import kioskperf as kp


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", "--rounds", type=int, default=5, help="recorded rounds (default 5)")
    ap.add_argument("--sizes", default="10000,100000,1000000", help="records per file, comma-separated")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--ref", help="a second kiosk command, one shell-quoted string")
    ap.add_argument("--wish", default="wish", help="wish binary for the floor (default: wish)")
    ap.add_argument("--settle", type=float, default=0.3, help="seconds after mapping before memory is read")
    ap.add_argument("--timeout", type=float, default=300, help="seconds to wait for one start-up")
    ap.add_argument("--json", help="write the raw samples to this file")
    ap.add_argument("cmd", nargs="+", help="the kiosk command, after --")
    args = ap.parse_args()
    if args.rounds < 1:
        ap.error("--rounds must be at least 1")
    kp.install_sigterm()

    sizes = [int(s) for s in args.sizes.split(",")]
    folders = {n: kp.data_dir(n, args.seed) for n in sizes}
    commands = [("kiosk", kp.absolutize(args.cmd))]
    if args.ref:
        commands.append(("ref", kp.absolutize(shlex.split(args.ref))))
    jobs = [("floor", None, kp.floor_argv(args.wish))]
    jobs += [(label, n, argv) for n in sizes for label, argv in commands]
    samples = {(label, n): [] for label, n, _ in jobs}

    with kp.XSession() as xs:
        for rnd in range(args.rounds + 1):
            for label, n, argv in jobs:
                kiosk = xs.start_kiosk(argv, folders[n] if n else folders[sizes[0]], args.timeout)
                try:
                    time.sleep(args.settle)
                    rss, hwm = kp.memory_kib(kiosk.proc.pid)
                finally:
                    xs.stop_kiosk(kiosk)
                if rnd:
                    samples[(label, n)].append({"ms": kiosk.startup_s * 1000, "rss_kib": rss, "hwm_kib": hwm})

    def med(label, n, key="ms"):
        return kp.summary([s[key] for s in samples[(label, n)]])[0]

    floor = med("floor", None)
    rows = []
    for label, n, _ in jobs:
        m, p25, p75 = kp.summary([s["ms"] for s in samples[(label, n)]])
        size = os.path.getsize(os.path.join(folders[n], "in.txt")) / 2**20 if n else 0
        rows.append([label, n or "-", f"{size:.1f}" if n else "-", f"{m:.1f}", f"{p25:.1f}", f"{p75:.1f}",
                     kp.ratio(m, floor), kp.ratio(m, med("ref", n)) if args.ref and n else "-",
                     f"{med(label, n, 'rss_kib') / 1024:.1f}", f"{med(label, n, 'hwm_kib') / 1024:.1f}"])
    print(f"start-up to mapped main window by in.txt size; {args.rounds} rounds; kiosk = {shlex.join(args.cmd)}"
          + (f"; ref = {args.ref}" if args.ref else ""))
    kp.print_table(["command", "records", "in.txt MiB", "median ms", "p25", "p75", "x floor", "x ref",
                    "VmRSS MiB", "VmHWM MiB"], rows)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({f"{label}:{n}": v for (label, n), v in samples.items()}, f, indent=1)


if __name__ == "__main__":
    main()

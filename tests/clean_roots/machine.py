#!/usr/bin/env python3
"""The test's hands on a whole machine under qemu.

machine.py qmp SOCKET COMMAND_JSON...   sends QMP commands; prints each reply's return value
machine.py tap SOCKET X Y WIDTH HEIGHT [at-once]
                                        taps the tablet at pixel X Y of a screen WIDTH x HEIGHT
                                        as qemu shows it (at once: moved and pressed in one
                                        report, as a touch screen taps), and gives the machine
                                        half a second
machine.py console SOCKET COMMAND       runs COMMAND in a subshell of the root shell on the
                                        machine's serial console; prints its output and exits
                                        with its status
"""
import json
import re
import socket
import sys
import time


def connect(path):
    connection = socket.socket(socket.AF_UNIX)
    connection.settimeout(600)
    connection.connect(path)
    return connection


def qmp(path, commands):
    stream = connect(path).makefile("rw")
    stream.readline()  # the greeting

    def send(command):
        stream.write(json.dumps(command) + "\n")
        stream.flush()
        while True:  # events come in between
            reply = json.loads(stream.readline())
            if "return" in reply or "error" in reply:
                return reply

    send({"execute": "qmp_capabilities"})
    for text in commands:
        reply = send(json.loads(text))
        if "error" in reply:
            print(json.dumps(reply["error"]), file=sys.stderr)
            return 1
        if reply["return"]:
            print(json.dumps(reply["return"]))
    return 0


def tap(path, x, y, width, height, at_once=False):
    """The tablet's absolute axes run from 0 to 32767 over the screen. At once, the pointer is
    moved and pressed in one report of the tablet, as a touch screen gives a tap; else it is
    moved first, then pressed."""

    def event(*events):
        return json.dumps({"execute": "input-send-event", "arguments": {"events": list(events)}})

    def button(down):
        return {"type": "btn", "data": {"down": down, "button": "left"}}

    def axis(name, pixel, pixels):
        return {"type": "abs", "data": {"axis": name, "value": pixel * 32767 // (pixels - 1)}}

    status = qmp(
        path,
        [
            event(axis("x", x, width), axis("y", y, height), button(True)),
            event(button(False)),
        ]
        if at_once
        else [
            event(axis("x", x, width), axis("y", y, height)),
            event(button(True)),
            event(button(False)),
        ],
    )
    # The machine draws what the tap did before the test looks.
    time.sleep(0.5)
    return status


def console(path, command):
    connection = connect(path)
    # The output lies between two marks that the typed lines themselves do not show: there the
    # marks' numbers are still "$((...))".
    mark = "%d" % time.time_ns()
    connection.sendall(
        (
            "\nPS1=; bind 'set enable-bracketed-paste off' 2>/dev/null; stty -echo\n"
            "echo; echo START$((%s)); (%s)\nstatus=$?; echo; echo END$((%s)) $status\n"
            % (mark, command, mark)
        ).encode()
    )
    received = b""
    pattern = re.compile((r"START%s\r?\n(.*)\r?\nEND%s (\d+)\r?\n" % (mark, mark)).encode(), re.S)
    while not (found := pattern.search(received)):
        more = connection.recv(65536)
        if not more:  # the machine went away
            return 255
        received += more
    output = found.group(1).decode(errors="replace").replace("\r", "")
    sys.stdout.write(output.rstrip("\n") + "\n" if output.strip() else "")
    return int(found.group(2))


if __name__ == "__main__":
    if sys.argv[1] == "qmp":
        sys.exit(qmp(sys.argv[2], sys.argv[3:]))
    if sys.argv[1] == "tap":
        sys.exit(
            tap(
                sys.argv[2],
                *(int(number) for number in sys.argv[3:7]),
                at_once=sys.argv[7:] == ["at-once"],
            )
        )
    sys.exit(console(sys.argv[2], sys.argv[3]))

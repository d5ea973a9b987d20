#!/usr/bin/env python3
"""A night on Wayland: the program runs natively under a private headless weston.

    python3 wayland_night.py PROGRAM_FOLDER [SCREENSHOT_FOLDER]

Starts weston's headless back end (pixman, --debug so that weston-screenshooter may take
pictures) on a socket of its own, runs a copy of the program with Qt's wayland platform, engaged
for a 1-minute night that plays into a fakesink, and checks that the window is shown (in a
screenshot), that the episode plays (the dream journal records it) and that SIGTERM ends the
program with its end banner in the operations log. The screenshots are kept in SCREENSHOT_FOLDER
when one is given. Exit code 77 (a skip) only when a tool it needs is missing.
"""

import glob
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_session import need, prepare_program, stop_all, wait_for  # noqa: E402

NIGHT = ("CheckBoxStartEngaged.Checked=True\n"
         "NumberEditFirstEpisodeMinutes.Value=1\n"
         "NumberEditScheduleRandomizationPercent.Value=0\n"
         "NumberEditSecondaryEpisodeCount.Value=0\n")


def png_pixels(path):
    """The RGB pixels of an 8-bit RGB or RGBA PNG, as weston-screenshooter writes them."""
    with open(path, "rb") as f:
        data = f.read()
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        chunk = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        position += 12 + length
    width, height, depth, colour = header[0], header[1], header[2], header[3]
    if depth != 8 or colour not in (2, 6):
        raise RuntimeError(f"unexpected PNG format (depth {depth}, colour type {colour})")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                line[i] = (line[i] + near) & 255
        previous = line
        for i in range(0, stride, step):
            yield line[i], line[i + 1], line[i + 2]


def history_pixels(path):
    """Pixels of the event history's pale yellow: the main window is on the screen."""
    return sum(1 for r, g, b in png_pixels(path) if r > 245 and g > 245 and 200 < b < 235)


def screenshot(runtime, environment, name, keep):
    before = set(glob.glob(os.path.join(runtime, "wayland-screenshot-*.png")))
    subprocess.run(["weston-screenshooter"], cwd=runtime, env=environment, check=True,
                   timeout=30)
    taken = wait_for("the screenshot", lambda: sorted(
        set(glob.glob(os.path.join(runtime, "wayland-screenshot-*.png"))) - before))
    path = os.path.join(runtime, name)
    os.rename(taken[0], path)
    if keep:
        shutil.copy(path, os.path.join(keep, name))
    return path


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    keep = sys.argv[2] if len(sys.argv) == 3 else None
    for tool in ("weston", "weston-screenshooter"):
        need(tool)

    tmp = tempfile.mkdtemp(prefix="somnicue-wayland-")
    runtime = os.path.join(tmp, "runtime")
    os.mkdir(runtime, 0o700)
    started = []
    faults = []

    def check(what, good):
        print(("ok: " if good else "FAIL: ") + what)
        if not good:
            faults.append(what)

    try:
        socket = "somnicue-wayland"
        environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket,
                           HOME=tmp, QT_QPA_PLATFORM="wayland",
                           SOMNICUE_AUDIO_SINK="fakesink sync=true")
        environment.pop("DISPLAY", None)
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             f"--socket={socket}", "--width=1024", "--height=600", "--idle-time=0"],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(weston)
        wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime, socket)))

        program, config = prepare_program(sys.argv[1], tmp, NIGHT)
        log = os.path.join(config, "OperationsLog.txt")
        somnicue = subprocess.Popen([os.path.join(program, "somnicue"), "-show"],
                                    env=environment, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
        started.append(somnicue)
        wait_for("the start banner", lambda: os.path.exists(log) and
                 "Starting Somnicue" in open(log, encoding="utf-8").read())

        shown = wait_for("the main window on the screen", lambda: history_pixels(
            screenshot(runtime, environment, "wayland-main-window-engaged.png", keep)) > 5000)
        check("the main window is shown under Wayland", shown)

        def played():
            try:
                with sqlite3.connect(f"file:{config}/Journal.sqlite?mode=ro", uri=True) as db:
                    return db.execute("SELECT chime, message, errors FROM episodes "
                                      "WHERE fired_at > 0").fetchall()
            except sqlite3.Error:
                return []

        episodes = wait_for("the 1-minute night's episode", played, timeout=150)
        check("the episode plays, without errors",
              len(episodes) == 1 and episodes[0][2] == "" and episodes[0][1] != "")
        screenshot(runtime, environment, "wayland-main-window-after-episode.png", keep)

        somnicue.send_signal(signal.SIGTERM)
        code = somnicue.wait(timeout=30)
        check(f"SIGTERM ends the program normally (exit code {code})", code == 0)
        if code != 0:
            print(somnicue.stdout.read()[-6000:])
        lines = [line for line in open(log, encoding="utf-8").read().splitlines() if line]
        check("the end banner is written", "Program ends on" in lines[-1])
    finally:
        stop_all(started)
        shutil.rmtree(tmp, ignore_errors=True)

    if faults:
        return 1
    print("PASS: a night under Wayland shows the window, plays its episode and ends on SIGTERM")
    return 0


if __name__ == "__main__":
    sys.exit(main())

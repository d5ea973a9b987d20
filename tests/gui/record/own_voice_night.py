#!/usr/bin/env python3
"""Your own voice as the night's message, as a user goes through it.

    python3 own_voice_night.py PROGRAM_FOLDER

Starts a private PulseAudio whose default output is a null sink and whose default input is that
sink's monitor, then a private X server and session bus, and runs a copy of the program folder
there (its shipped messages removed, the room check on, the first episode at the first trigger
check) with Qt's accessibility on. Through the menus and buttons, as a screen reader's user
would: records a tone played into the null sink with Tools > "Record my own message...", keeps it
as "My own cue", tries a test episode, goes through a round of the pre-sleep training and cancels
it, and engages. Passes when the night's episode plays the kept recording (the journal names it),
the night counts as trained with that cue, and the microphone heard the test episode's cue and
the night's in the room.
Exit code 77 (a skip) when a tool it needs is missing or the private PulseAudio does not start.
"""

import glob
import importlib.util
import math
import os
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from private_session import (  # noqa: E402
    SKIP, PrivateSession, accessible_program, find, need, press, stop_all, wait_for, window_named)

NAME = "My own cue"
SETTINGS = ("CheckBoxListenForCue.Checked=True\n"
            "NumberEditFirstEpisodeMinutes.Value=0\n"
            "NumberEditScheduleRandomizationPercent.Value=0\n"
            "NumberEditSecondaryEpisodeCount.Value=0\n"
            "NumberEditHowManyTimesChime.Value=1\n")


def write_tone(path, seconds=6.0, hertz=440.0, amplitude=0.3):
    """A sine as 16-bit mono WAV: what the user says into the microphone."""
    rate = 48000
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(b"".join(
            struct.pack("<h", int(32767 * amplitude * math.sin(2 * math.pi * hertz * i / rate)))
            for i in range(int(seconds * rate))))


def start_pulseaudio(tmp, started):
    """A PulseAudio of the test's own with a null sink; answers its address, or None."""
    runtime = os.path.join(tmp, "pulse-runtime")
    os.mkdir(runtime, 0o700)
    socket = os.path.join(runtime, "native")
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    started.append(subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
         "--disallow-exit=yes", f"--load=module-native-protocol-unix socket={socket}",
         "--load=module-null-sink sink_name=somnicue_room"],
        env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    server = "unix:" + socket

    def pactl(*arguments):
        return subprocess.run(["pactl", "--server", server, *arguments],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode

    try:
        wait_for("the private PulseAudio", lambda: pactl("info") == 0, timeout=15)
    except RuntimeError:
        return None
    if pactl("set-default-sink", "somnicue_room") != 0 or \
            pactl("set-default-source", "somnicue_room.monitor") != 0:
        return None
    return server


def control(parent, role, name, timeout=60):
    """find, waited for: a window's controls reach the accessibility bus a moment after it."""
    return wait_for(f"the {role} \"{name}\"", lambda: find(parent, role, name), timeout=timeout)


def enabled(node):
    import pyatspi
    return node is not None and node.getState().contains(pyatspi.STATE_ENABLED)


def recorded_seconds(dialog):
    label = find(dialog, "label", "Recording... ", prefix=True)
    if label is None:
        return 0.0
    try:
        return float(label.name.split("...")[1].split()[0])
    except (IndexError, ValueError):
        return 0.0


def journal(config, query):
    try:
        with sqlite3.connect(f"file:{config}/Journal.sqlite?mode=ro", uri=True) as db:
            return db.execute(query).fetchall()
    except sqlite3.Error:
        return []


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    for tool in ("pulseaudio", "pactl", "paplay"):
        need(tool)
    if importlib.util.find_spec("pyatspi") is None:
        print("SKIP: python3-pyatspi is not installed (scripts/install-deps installs it)")
        return SKIP

    tmp = tempfile.mkdtemp(prefix="somnicue-voice-")
    started = []
    faults = []

    def check(what, good):
        print(("ok: " if good else "FAIL: ") + what)
        if not good:
            faults.append(what)

    try:
        server = start_pulseaudio(tmp, started)
        if server is None:
            print("SKIP: the private PulseAudio did not start")
            return SKIP
        tone = os.path.join(tmp, "tone.wav")
        write_tone(tone)

        with PrivateSession(sys.argv[1], SETTINGS) as session:
            # The program's sound goes to the private server, and its microphone comes from it.
            os.environ["PULSE_SERVER"] = server
            for name in ("SOMNICUE_AUDIO_SINK", "SOMNICUE_AUDIO_SOURCE"):
                os.environ.pop(name, None)
            os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            for shipped in glob.glob(os.path.join(session.program, "Sounds", "Messages", "*")):
                os.remove(shipped)  # the night's message can only be the recording
            config = os.path.join(session.tmp, "config")
            kept = os.path.join(config, "Sounds", "Messages", NAME + ".mp3")
            program = session.start_program("-show")

            app = wait_for("the program on the accessibility bus", accessible_program, timeout=120)
            main_window = wait_for("the main window", lambda: window_named(app, "Somnicue"),
                                   timeout=60)

            # Record: the tone plays into the null sink, whose monitor is the default input.
            press(control(main_window, "menu item", "Record my own message..."))
            dialog = wait_for("the recorder", lambda: window_named(app, "Record my own message"),
                              timeout=60)
            record = wait_for("the inputs", lambda: enabled(find(dialog, "push button", "Record"))
                              and find(dialog, "push button", "Record"), timeout=60)
            speaker = session.start(["paplay", "--server", server, tone])
            press(record)
            wait_for("two seconds of the recording", lambda: recorded_seconds(dialog) >= 2.0,
                     timeout=60)
            press(control(dialog, "push button", "Stop"))
            keep = wait_for("the take", lambda: enabled(find(dialog, "push button", "Keep"))
                            and find(dialog, "push button", "Keep"), timeout=60)
            speaker.wait(timeout=30)
            # The name field: the dialog's one text field, named by its label.
            name = wait_for("the name field", lambda: find(dialog, "text", "", prefix=True))
            name.queryEditableText().setTextContents(NAME)
            press(keep)
            wait_for("the kept message", lambda: os.path.exists(kept), timeout=60)
            check("the recording is kept in the Messages folder", os.path.getsize(kept) > 1000)
            press(control(dialog, "push button", "Close"))
            wait_for("the recorder to close", lambda: window_named(app, "Record my own message")
                     is None, timeout=60)

            # A test episode is listened for as a night's is; it plays the recording too.
            log_path = os.path.join(config, "OperationsLog.txt")
            press(control(main_window, "menu item", "Simulate/test episode"))
            wait_for("the test episode's room check", lambda: "Room check, manual episode test: "
                     in open(log_path, encoding="utf-8").read(), timeout=60)
            check("the test episode was heard in the room",
                  "Room check, manual episode test: heard in the room"
                  in open(log_path, encoding="utf-8").read())

            # One round of the pre-sleep training, confirmed, then cancelled.
            press(control(main_window, "menu item", "Pre-sleep training..."))
            training = wait_for("the training", lambda: window_named(app, "Pre-sleep training"),
                                timeout=60)
            press(control(training, "push button", "Start"))
            wait_for("the first round's confirmation", lambda: find(
                training, "label", "Round 1: press Done", prefix=True), timeout=120)
            press(control(training, "push button", "Done"))
            control(training, "label", "Rounds: 1, confirmed: 1")
            press(control(training, "push button", "Cancel"))
            try:
                wait_for("the training written down", lambda: journal(
                    config, "SELECT id FROM trainings WHERE rounds_confirmed = 1 AND ended_at > 0"),
                    timeout=60)
            except RuntimeError:
                print(open(log_path, encoding="utf-8").read()[-3000:])  # a journal failure
                raise
            press(control(training, "push button", "Close"))

            # The night: the first episode fires at the first trigger check.
            press(control(main_window, "check box", "Engage Somnicue"))
            episodes = wait_for("the night's episode, judged by the room check", lambda: journal(
                config, "SELECT e.message, e.room_check, n.trained FROM episodes e "
                        "JOIN nights n ON n.id = e.night_id WHERE e.room_check != ''"),
                timeout=120)
            check("the journal keeps the night's episode only, not the test's",
                  journal(config, "SELECT COUNT(*) FROM episodes") == [(1,)])
            message, room, trained = episodes[0]
            check("the night's message is the recording", message == kept)
            check("the night counts as trained with the recording", trained == 1)
            check("the cue was heard in the room (" + room + ")", room == "heard in the room")

            program.send_signal(signal.SIGTERM)
            code = program.wait(timeout=30)
            check(f"SIGTERM ends the program normally (exit code {code})", code == 0)
            if code != 0:
                print(program.stdout.read()[-6000:])
            log = open(log_path, encoding="utf-8").read()
            check("the log tells the room check's verdict",
                  "Room check, primary episode: heard in the room" in log)
            check("no warning of an untrained cue",
                  "Tonight's cue is not the one you trained with" not in log)
    finally:
        stop_all(started)
        shutil.rmtree(tmp, ignore_errors=True)

    if faults:
        return 1
    print("PASS: a message recorded, kept and trained with is the night's message")
    return 0


if __name__ == "__main__":
    sys.exit(main())

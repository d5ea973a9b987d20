"""A private desktop session for tests of the real program: an X server, a session bus and a copy
of the program folder whose configuration lives in a temporary folder. Every process it starts is
ended when the session closes."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def need(tool):
    if shutil.which(tool) is None:
        print(f"SKIP: {tool} is not installed (scripts/install-deps installs it)")
        sys.exit(SKIP)


def wait_for(what, done, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = done()
        if found:
            return found
        time.sleep(0.1)
    raise RuntimeError(f"timed out waiting for {what}")


def accessible_program():
    """The program's node on the accessibility bus, or None while it has not joined it. Call it
    once the session runs: pyatspi joins the bus of the environment it is imported in."""
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower() == "somnicue":
            return app
    return None


def stop_all(processes):
    """Ends the processes, the last started first: SIGTERM, then SIGKILL after 10 s."""
    for process in reversed(processes):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def prepare_program(source, tmp, settings=""):
    """A copy of the program folder whose configuration folder is a fresh one of tmp; the
    settings lines go into its [OptionsForm.rsPropSaver] section. Gives both folders."""
    program = os.path.join(tmp, "program")
    config = os.path.join(tmp, "config")
    shutil.copytree(source, program)
    os.makedirs(config)
    with open(os.path.join(program, "ConfigDir.ini"), "w") as f:
        f.write(f"CONFIGDIR={config}/\n")
    with open(os.path.join(config, "Somnicue.ini"), "w") as f:
        f.write("[OptionsForm.rsPropSaver]\n"
                "CheckBoxCheckUpdatesStart.Checked=False\n"
                "CheckBoxFirstUse.Checked=False\n" + settings)
    return program, config


class PrivateSession:
    def __init__(self, program_folder, settings=""):
        self.started = []
        self.tmp = tempfile.mkdtemp(prefix="somnicue-session-")
        self.program_folder = program_folder
        self.settings = settings

    def __enter__(self):
        for tool in ("Xvfb", "dbus-daemon"):
            need(tool)
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("the session bus did not start")
        os.environ.update({
            "DISPLAY": ":" + display,
            "DBUS_SESSION_BUS_ADDRESS": address,
            "QT_QPA_PLATFORM": "xcb",
            "HOME": self.tmp,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, ".config"),
            "XDG_DATA_HOME": os.path.join(self.tmp, ".local/share"),
            "XDG_RUNTIME_DIR": self.tmp,
            "SOMNICUE_AUDIO_SINK": "fakesink sync=true",
        })
        self.program, _ = prepare_program(self.program_folder, self.tmp, self.settings)
        return self

    def start(self, command, **options):
        process = subprocess.Popen(command, **options)
        self.started.append(process)
        return process

    def start_program(self, *arguments):
        return self.start([os.path.join(self.program, "somnicue"), *arguments],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def __exit__(self, *_):
        stop_all(self.started)
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

"""A private desktop session for tests of the real program: an X server, a session bus and a copy
of the program folder whose configuration lives in a temporary folder. Every process it starts is
ended when the session closes."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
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


def window_named(app, title):
    """The program's top-level window of that title on the accessibility bus, or None."""
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == title:
            return child
    return None


def find(node, role, name, depth=0, prefix=False):
    """The first accessible below node of the role whose name (access letters dropped) is name,
    or begins with it."""
    if node is None or depth > 40:
        return None
    try:
        text = (node.name or "").replace("&", "")
        if node.getRoleName() == role and (text.startswith(name) if prefix else text == name):
            return node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # an object that went away while looking
        return None
    for child in children:
        hit = find(child, role, name, depth + 1, prefix)
        if hit is not None:
            return hit
    return None


def press(node):
    """Presses a control as a screen reader does; a press that opens a modal dialog answers only
    when the dialog closes, so the press runs on a thread of its own."""
    action = node.queryAction()

    def run():
        try:
            action.doAction(0)
        except Exception:  # no answer while the dialog it opened is up
            pass

    threading.Thread(target=run, daemon=True).start()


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

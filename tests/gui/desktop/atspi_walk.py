#!/usr/bin/env python3
"""Walks the real program's windows as a screen reader sees them, over AT-SPI.

    python3 atspi_walk.py PROGRAM_FOLDER

Starts a private X server (Xvfb) and a private session bus (whose accessibility bus and registry
at-spi2-core starts on demand), runs a copy of the program folder there with Qt's accessibility on,
opens the options, the pre-sleep training and "Find my volume" through their menu items and
buttons, as a screen reader's user would, and fails on any control that takes the focus and has no
name (a drop-down list, which Qt names by its current entry, needs a label linked to it). Exit
code 77 (a skip) only when a tool it needs is missing.
"""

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


def start_x(tmp):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = pipe.readline().strip()
    if not display:
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + display


def start_bus(tmp):
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise RuntimeError("the session bus did not start")
    return bus, address


def prepare_program(source, tmp):
    program = os.path.join(tmp, "program")
    config = os.path.join(tmp, "config")
    shutil.copytree(source, program)
    os.makedirs(config)
    with open(os.path.join(program, "ConfigDir.ini"), "w") as f:
        f.write(f"CONFIGDIR={config}/\n")
    with open(os.path.join(config, "Somnicue.ini"), "w") as f:
        f.write("[OptionsForm.rsPropSaver]\n"
                "CheckBoxCheckUpdatesStart.Checked=False\n"
                "CheckBoxFirstUse.Checked=False\n")
    return program


def walk(node, found, depth=0):
    """Every focusable, enabled accessible below node, with its role and name."""
    if node is None or depth > 40:
        return
    import pyatspi
    try:
        states = node.getState()
        role = node.getRoleName()
        name = (node.name or "").strip()
    except Exception:  # an object that went away while walking
        return
    if role in ("menu bar", "menu", "menu item", "check menu item", "separator"):
        return  # menus are named by their captions and checked elsewhere
    if states.contains(pyatspi.STATE_FOCUSABLE):
        labelled = any(r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                       for r in node.getRelationSet())
        found.append((role, name, labelled, node))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), found, depth + 1)


def window_named(app, title):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == title:
            return child
    return None


def find(node, role, name, depth=0):
    if node is None or depth > 40:
        return None
    if node.getRoleName() == role and (node.name or "").replace("&", "") == name:
        return node
    for i in range(node.childCount):
        hit = find(node.getChildAtIndex(i), role, name, depth + 1)
        if hit is not None:
            return hit
    return None


def press(node):
    """Presses a control as a screen reader does. A press that opens a modal dialog answers only
    when the dialog closes, so the press waits on a thread of its own."""
    action = node.queryAction()
    threading.Thread(target=lambda: action.doAction(0), daemon=True).start()


def unnamed(window):
    controls = []
    walk(window, controls)
    if not controls:
        raise RuntimeError(f"no focusable control in {window.name}")
    # Qt names a drop-down list by its current entry; what it is comes from its linked label.
    return [f"{role} (in a {node.parent.getRoleName()} named \"{node.parent.name}\") in "
            f"{window.name}" for role, name, labelled, node in controls
            if not labelled and (not name or role == "combo box")]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "dbus-daemon"):
        need(tool)
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        print("SKIP: python3-pyatspi is not installed (scripts/install-deps installs it)")
        return SKIP

    started = []
    tmp = tempfile.mkdtemp(prefix="somnicue-atspi-")
    try:
        xvfb, display = start_x(tmp)
        started.append(xvfb)
        bus, address = start_bus(tmp)
        started.append(bus)
        os.environ.update({
            "DISPLAY": display,
            "DBUS_SESSION_BUS_ADDRESS": address,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            "HOME": tmp,
            "XDG_CONFIG_HOME": os.path.join(tmp, ".config"),
            "XDG_DATA_HOME": os.path.join(tmp, ".local/share"),
            "XDG_RUNTIME_DIR": tmp,
            "SOMNICUE_AUDIO_SINK": "fakesink sync=true",
            "NO_AT_BRIDGE": "0",
        })
        program = prepare_program(sys.argv[1], tmp)
        app_process = subprocess.Popen([os.path.join(program, "somnicue"), "-show"])
        started.append(app_process)

        import pyatspi

        def find_app():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and (app.name or "").lower() == "somnicue":
                    return app
            return None

        app = wait_for("the program on the accessibility bus", find_app)
        main_window = wait_for("the main window", lambda: window_named(app, "Somnicue"))
        faults = unnamed(main_window)

        press(find(main_window, "menu item", "Edit Options"))
        options = wait_for("the options", lambda: window_named(app, "Somnicue Options"))
        faults += unnamed(options)

        press(find(main_window, "menu item", "Pre-sleep training..."))
        training = wait_for("the training", lambda: window_named(app, "Pre-sleep training"))
        faults += unnamed(training)

        press(find(options, "push button", "Find my volume.."))
        volume = wait_for("Find my volume", lambda: window_named(app, "Find my volume"))
        faults += unnamed(volume)
        press(find(volume, "push button", "Cancel"))

        for fault in faults:
            print(f"FAIL: a focusable {fault} has no name")
        if faults:
            return 1
        print("PASS: every focusable control of the main window, the options, the training and "
              "Find my volume has a name")
        return 0
    finally:
        for process in reversed(started):
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

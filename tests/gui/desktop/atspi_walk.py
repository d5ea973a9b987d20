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

import importlib.util
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_session import (  # noqa: E402
    SKIP, PrivateSession, accessible_program, find, press, wait_for, window_named)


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
    if importlib.util.find_spec("pyatspi") is None:
        print("SKIP: python3-pyatspi is not installed (scripts/install-deps installs it)")
        return SKIP

    with PrivateSession(sys.argv[1]) as session:
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        session.start_program("-show")

        app = wait_for("the program on the accessibility bus", accessible_program)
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


if __name__ == "__main__":
    sys.exit(main())

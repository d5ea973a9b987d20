#!/usr/bin/env python3
"""The tray icon as a StatusNotifierItem, the tray of KDE Plasma, GNOME's AppIndicator extension
and most panels.

    python3 status_notifier_tray.py PROGRAM_FOLDER

Runs a small StatusNotifierWatcher on a private session bus (Qt shows its tray icon as an item
when one is there), starts a copy of the program and checks that its item registers, that the
item's icon and tool tip follow the state (idle, engaged, playing), that its menu holds the tray's
items and that activating the item gives the hidden window back. Exit code 77 (a skip) only when a
tool it needs is missing.
"""

import importlib.util
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_session import SKIP, PrivateSession, wait_for  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


WATCHER_XML = f"""<node>
 <interface name="{WATCHER}">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{{sv}}" direction="out"/></method>
 </interface>
</node>"""


def serve_watcher():
    """The watcher: items register with it, and it says that a host shows them."""
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()

    class Watcher(dbus.service.Object):
        def __init__(self):
            self.items = []
            super().__init__(dbus.service.BusName(WATCHER, bus), "/StatusNotifierWatcher")

        @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
        def RegisterStatusNotifierItem(self, service, sender=None):
            item = sender + service if service.startswith("/") else service
            self.items.append(item)
            self.StatusNotifierItemRegistered(item)

        @dbus.service.method(WATCHER, in_signature="s")
        def RegisterStatusNotifierHost(self, service):
            pass

        @dbus.service.signal(WATCHER, signature="s")
        def StatusNotifierItemRegistered(self, item):
            pass

        @dbus.service.signal(WATCHER, signature="")
        def StatusNotifierHostRegistered(self):
            pass

        def values(self):
            return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                    "IsStatusNotifierHostRegistered": True,
                    "ProtocolVersion": dbus.Int32(0)}

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
        def Get(self, interface, name):
            return self.values()[name]

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return self.values()

        # Qt reads the properties through introspection, which dbus-python does not give for
        # properties it does not know.
        @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
        def Introspect(self):
            return WATCHER_XML

    watcher = Watcher()  # noqa: F841 (served while the loop runs)
    print("ready", flush=True)
    GLib.MainLoop().run()


class Item:
    """The program's item, read as a tray host reads it."""

    def __init__(self, bus, address):
        import dbus
        self.dbus = dbus
        service, _, path = address.partition("/")
        self.object = bus.get_object(service, "/" + (path or "StatusNotifierItem"))
        self.properties = dbus.Interface(self.object, dbus.PROPERTIES_IFACE)
        menu_path = self.properties.Get(ITEM, "Menu")
        self.menu = dbus.Interface(bus.get_object(service, menu_path), MENU)

    def look(self):
        """The icon (its name, or its pixmaps' bytes) and the tool tip's text."""
        values = self.properties.GetAll(ITEM)
        pixmaps = tuple(bytes(p[2]) for p in values.get("IconPixmap", []))
        tip = values.get("ToolTip", ("", [], "", ""))
        return (str(values.get("IconName", "")), pixmaps), str(tip[2]) + " " + str(tip[3])

    def entries(self):
        """The menu's entries: caption without its access letter, and whether it is enabled."""
        self.menu.AboutToShow(0)  # as a host does before it shows the menu
        _, layout = self.menu.GetLayout(0, -1, [])
        found = {}
        for child in layout[2]:
            properties = child[1]
            label = str(properties.get("label", "")).replace("_", "")
            if label and properties.get("visible", True):
                found[label] = (int(child[0]), bool(properties.get("enabled", True)))
        return found

    def click(self, caption):
        item_id, enabled = self.entries()[caption]
        if not enabled:
            raise RuntimeError(f'"{caption}" is not enabled')
        self.menu.Event(item_id, "clicked", self.dbus.Int32(0), self.dbus.UInt32(0))


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--watcher":
        serve_watcher()
        return 0
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if importlib.util.find_spec("dbus") is None:
        print("SKIP: python3-dbus is not installed (scripts/install-deps installs it)")
        return SKIP

    faults = []

    def check(what, good):
        print(("ok: " if good else "FAIL: ") + what)
        if not good:
            faults.append(what)

    with PrivateSession(sys.argv[1], "ComboBoxWhenShowTrayIcon.ItemIndex=0\n") as session:
        watcher = session.start([sys.executable, os.path.abspath(__file__), "--watcher"],
                                stdout=subprocess.PIPE, text=True)
        if watcher.stdout.readline().strip() != "ready":
            raise RuntimeError("the watcher did not start")
        import dbus
        bus = dbus.SessionBus()
        watcher_properties = dbus.Interface(
            bus.get_object(WATCHER, "/StatusNotifierWatcher"), dbus.PROPERTIES_IFACE)
        session.start_program("-show")

        items = wait_for("the item's registration", lambda: list(
            watcher_properties.Get(WATCHER, "RegisteredStatusNotifierItems")))
        check("the tray icon registers as a StatusNotifierItem", len(items) == 1)
        item = Item(bus, str(items[0]))

        entries = wait_for("the menu", item.entries)
        for caption in ("Enaged", "Restore form", "Hide form", "Simulate/test episode",
                        "I'm awake", "Exit"):
            check(f'the menu holds "{caption}"', caption in entries)

        idle = wait_for("the idle look", lambda: item.look() if item.look()[1].strip() else None)
        item.click("Enaged")
        engaged = wait_for("the engaged look", lambda: item.look() if item.look()[0] != idle[0]
                           else None)
        check("engaging changes the icon", engaged[0] != idle[0])
        check("engaging changes the tool tip", engaged[1] != idle[1])
        item.click("Simulate/test episode")
        playing = wait_for("the playing look", lambda: item.look()
                           if item.look()[0] not in (idle[0], engaged[0]) else None)
        check("an episode has an icon of its own", playing[0] not in (idle[0], engaged[0]))

        item.click("Hide form")
        wait_for("the hidden window", lambda: item.entries()["Restore form"][1])
        item.object.Activate(dbus.Int32(0), dbus.Int32(0), dbus_interface=ITEM)
        restored = wait_for("the restored window",
                            lambda: not item.entries()["Restore form"][1], timeout=15)
        check("activating the item restores the window", restored)

    if faults:
        return 1
    print("PASS: the StatusNotifierItem registers, follows the state, holds the menu and restores")
    return 0


if __name__ == "__main__":
    sys.exit(main())

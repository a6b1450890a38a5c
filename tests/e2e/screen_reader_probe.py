#!/usr/bin/env python3
"""A screen reader's side of the real-window tests, through AT-SPI (pyatspi).

    screen_reader_probe.py tree PID            the accessible tree of process PID, as JSON
    screen_reader_probe.py act PID ROLE NAME ACTION
                                               runs ACTION of the first object of PID with
                                               that role and name; "done" once it ran
    screen_reader_probe.py listen SECONDS      prints "listening" once its listeners are
                                               registered, then one JSON line per
                                               state-changed or children-changed event

Every command first waits for the accessibility bus to be on the session bus. Exit status
1 with a message on standard error when something is not there.
"""
import json
import sys
import time

from gi.repository import Gio, GLib

BUS_WAIT_S = 20


def wait_for_a11y_bus():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    deadline = time.monotonic() + BUS_WAIT_S
    while time.monotonic() < deadline:
        owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)),
                              GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 2000, None)
        if owned.unpack()[0]:
            return
        time.sleep(0.05)
    sys.exit("the accessibility bus is not on the session bus")


wait_for_a11y_bus()
import pyatspi  # noqa: E402  (connects to the accessibility bus when imported)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue  # an application that went away meanwhile
    return None


def describe(acc, depth=0):
    node = {
        "name": acc.name,
        "role": acc.getRoleName(),
        "states": sorted(pyatspi.stateToString(s) for s in acc.getState().getStates()),
    }
    if acc.description:
        node["description"] = acc.description
    try:
        action = acc.queryAction()
        node["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        text = acc.queryText()
        node["text"] = text.getText(0, -1)
    except NotImplementedError:
        pass
    if depth < 12:
        node["children"] = [describe(acc.getChildAtIndex(i), depth + 1)
                            for i in range(acc.childCount)]
    return node


def find(acc, role, name):
    if acc.getRoleName() == role and acc.name == name:
        return acc
    for i in range(acc.childCount):
        found = find(acc.getChildAtIndex(i), role, name)
        if found is not None:
            return found
    return None


def cmd_tree(pid):
    app = application_of(int(pid))
    if app is None:
        sys.exit("no application of process %s" % pid)
    print(json.dumps(describe(app), ensure_ascii=False))


def cmd_act(pid, role, name, action_name):
    app = application_of(int(pid))
    target = find(app, role, name) if app is not None else None
    if target is None:
        sys.exit("no %s named %r" % (role, name))
    action = target.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            action.doAction(i)
            print("done")
            return
    sys.exit("%r has no action %r" % (name, action_name))


def cmd_listen(seconds):
    def name_of(acc):
        try:
            return acc.name if acc is not None else None
        except Exception:  # the object is gone, as a removed child is
            return None

    def on_event(event):
        line = {
            "type": event.type,
            "source": name_of(event.source),
            "detail1": event.detail1,
        }
        try:
            line["role"] = event.source.getRoleName()
        except Exception:
            line["role"] = None
        if "children-changed" in event.type:
            line["child"] = name_of(event.any_data)
        print(json.dumps(line, ensure_ascii=False), flush=True)

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed",
                                           "object:children-changed")
    print("listening", flush=True)
    GLib.timeout_add_seconds(int(seconds), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()


COMMANDS = {"tree": cmd_tree, "act": cmd_act, "listen": cmd_listen}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        sys.exit(__doc__)
    COMMANDS[sys.argv[1]](*sys.argv[2:])

"""Reading a running program through the accessibility bus, as a screen
reader does: its windows, and for each object its role, name, states and
actions."""

import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def application(pid, timeout=20.0):
    """The program's application object on the bus, once it shows a window."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                    return app
            except GLib.Error:
                pass
        time.sleep(0.2)
    raise AssertionError(f"process {pid} never showed a window on the accessibility bus")


def actions(node):
    action = node.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def states(node):
    state_set = node.get_state_set()
    return {s.value_nick for s in Atspi.StateType.__enum_values__.values() if state_set.contains(s)}


def describe(node):
    return {
        "role": node.get_role_name(),
        "name": node.get_name() or "",
        "description": node.get_description() or "",
        "actions": actions(node),
        "states": states(node),
        "node": node,
    }


def walk(node, depth=0):
    """Every object below `node`, depth first, with its depth."""
    yield depth, describe(node)
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


SHOWN_STATES = {"focusable", "focused", "showing", "has-popup", "checked", "enabled"}


def dump(node):
    for depth, item in walk(node):
        print("  " * depth + f"{item['role']} {item['name']!r} actions={item['actions']} "
              f"{sorted(item['states'] & SHOWN_STATES)}")


def press(node, name=None):
    """Runs the object's action `name`, or its first (default) one."""
    action = node.get_action_iface()
    names = actions(node)
    if not names:
        raise AssertionError(f"{node.get_role_name()} {node.get_name()!r} has no action")
    index = names.index(name) if name else 0
    return action.do_action(index)


if __name__ == "__main__":
    import sys
    dump(application(int(sys.argv[1])))


def focus_after(do, timeout=5.0, want=lambda node: True):
    """Runs `do` and returns the first object that takes the keyboard focus
    afterwards (and satisfies `want`), as a reader learns of it: from the
    focus event."""
    seen = []

    def on_event(event):
        if event.detail1 == 1 and event.source is not None:
            seen.append(event.source)

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:focused")
    try:
        do()
        deadline = time.monotonic() + timeout
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            for node in seen:
                try:
                    if want(node):
                        return node
                except GLib.Error:
                    pass
            time.sleep(0.05)
    finally:
        listener.deregister("object:state-changed:focused")
    raise AssertionError("nothing took the focus")


def find(root, role=None, name=None):
    """The first object below `root` with that role and name."""
    for _, item in walk(root):
        if (role is None or item["role"] == role) and (name is None or item["name"] == name):
            return item
    return None


def pump(seconds):
    """Lets the bus deliver events for that long."""
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def events_during(do, kinds, settle=1.0):
    """Runs `do` and returns the events of those kinds a reader receives
    meanwhile and for `settle` seconds after, as (type, role, name, detail1)
    of their source, read as each arrives."""
    seen = []

    def on_event(event):
        role = name = ""
        try:
            if event.source is not None:
                role, name = event.source.get_role_name(), event.source.get_name() or ""
        except GLib.Error:
            pass  # gone already
        seen.append((event.type, role, name, event.detail1))

    listener = Atspi.EventListener.new(on_event)
    for kind in kinds:
        listener.register(kind)
    try:
        do()
        pump(settle)
    finally:
        for kind in kinds:
            listener.deregister(kind)
    return seen


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]

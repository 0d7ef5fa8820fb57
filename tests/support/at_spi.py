"""Reading and driving a program over AT-SPI, for the test scripts that do it
as a screen reader or a keyboard user would: the program's application on the
accessibility bus, its accessibles, its open boxes, pressing a button, and
waiting for any of these. The scripts that import it are run with this folder
on PYTHONPATH."""
import time

import pyatspi
from gi.repository import GLib


def walk(node):
    """The node and every accessible below it, depth first."""
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def application(pid):
    """The application of process `pid` on the accessibility bus, or None.
    An application that goes away while it is asked is passed over."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.GError:
            pass
    return None


def find(root, role, name=None):
    """The first accessible of `role` below `root` (named `name` if given), or None."""
    for node in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def open_box(app, roles=(pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)):
    """The showing top-level window of `app` whose role is one of `roles`, or None."""
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and top.getRole() in roles and top.getState().contains(pyatspi.STATE_SHOWING):
            return top
    return None


def press(button):
    """Presses `button` by its first action, as Return or Space would."""
    button.queryAction().doAction(0)


def wait_for(get, seconds=30):
    """Asks `get` every 0.2 s until it answers something other than None, for
    at most `seconds`; an AT-SPI error counts as no answer yet. Returns the
    answer, or None when time ran out."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = get()
        except GLib.GError:
            found = None
        if found is not None:
            return found
        time.sleep(0.2)
    return None

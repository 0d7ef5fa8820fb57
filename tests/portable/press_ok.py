# Presses the setup window's OK button through AT-SPI, as a keyboard user
# would with Return, so that its first box opens (weston's headless back end
# has no input devices). Waits until the box is there.
#   press_ok.py SETUP_PID   (exit status 0: the box opened)
import sys
import time

import pyatspi
from gi.repository import GLib

setup_pid = int(sys.argv[1])


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == setup_pid:
            return app
    return None


def wait_for(get, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = get()
        except GLib.GError:
            found = None
        if found:
            return found
        time.sleep(0.2)
    return None


def ok_button():
    app = application()
    if app is None:
        return None
    return next((n for n in walk(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "OK"), None)


def box():
    app = application()
    return next((n for n in walk(app) if n.getRole() == pyatspi.ROLE_ALERT), None) if app else None


ok = wait_for(ok_button)
if ok is None:
    sys.exit("FAIL: no OK button of Setup over AT-SPI")
ok.queryAction().doAction(0)
if wait_for(box) is None:
    sys.exit("FAIL: no box opened after OK")

# Presses the setup window's OK button through AT-SPI, as a keyboard user
# would with Return, so that its first box opens (weston's headless back end
# has no input devices). Waits until the box is there.
#   press_ok.py SETUP_PID   (exit status 0: the box opened; needs
#   tests/support on PYTHONPATH)
import sys

import pyatspi

from at_spi import application, find, open_box, press, wait_for

setup_pid = int(sys.argv[1])


def ok_button():
    app = application(setup_pid)
    return find(app, pyatspi.ROLE_PUSH_BUTTON, "OK") if app is not None else None


def box():
    app = application(setup_pid)
    return open_box(app, (pyatspi.ROLE_ALERT,)) if app is not None else None


ok = wait_for(ok_button)
if ok is None:
    sys.exit("FAIL: no OK button of Setup over AT-SPI")
press(ok)
if wait_for(box) is None:
    sys.exit("FAIL: no box opened after OK")

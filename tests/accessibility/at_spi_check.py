# Reads the setup window as a screen reader does, over AT-SPI, and installs
# by assistive technology alone: checks the tree (roles, names, the label
# relation, the picture's description), presses OK, answers each box (Yes,
# except No to the read-me question) and hears the status line's changes.
#   at_spi_check.py SETUP_PID   (exit status 0: everything held; needs
#   tests/support on PYTHONPATH)
import os
import sys
import time

import gi
import pyatspi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from at_spi import application, find, open_box, press, wait_for, walk

setup_pid = int(sys.argv[1])
failures = []
heard = []        # status texts announced (the text inserted), in order
renamed = 0       # name changes of the status bar
questions = []    # texts of the boxes


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def status_event(event):
    try:
        if event.source.getRole() != pyatspi.ROLE_STATUS_BAR:
            return
        global renamed
        if event.type.startswith("object:property-change:accessible-name"):
            renamed += 1
        elif event.type.startswith("object:text-changed:insert"):
            heard.append(event.any_data)
    except GLib.GError:
        pass


def registered_events():
    """The events the registry knows listeners for, asked over the accessibility bus."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    try:
        reply = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                              "GetRegisteredEvents", None, GLib.VariantType("(a(ss))"), Gio.DBusCallFlags.NONE,
                              -1, None)
        # The registry keeps the names in their D-Bus spelling (Object:TextChanged:Insert).
        return {event.lower() for _, event in reply.unpack()[0]}
    finally:
        bus.close_sync(None)


app = wait_for(lambda: application(setup_pid))
if app is None:
    print("FAIL the program never appeared on the accessibility bus")
    sys.exit(1)

# The status listener is registered once the registry is known to run (the
# program was found through it): a registration that reaches no registry, or
# runs out of libatspi's usual wait on a busy machine, is dropped without a
# word and no event would ever arrive. So it may wait up to two minutes, and
# the registry is asked whether it has it.
Atspi.set_timeout(120000, 120000)
listened = ("object:property-change:accessible-name", "object:text-changed:insert")
pyatspi.Registry.registerEventListener(status_event, *listened)
Atspi.set_timeout(800, 15000)
missing = {e for e in listened if e.replace("-", "") not in registered_events()}
check(not missing, "the registry has the status listener")
if missing:
    print("registered:", sorted(registered_events()))
    sys.exit(1)

frame = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Corvalen Version 2.20 セットアップ"))
check(frame is not None, "the window is a frame named 'Corvalen Version 2.20 セットアップ'")
if frame is None:
    for node in walk(app):
        print("  ", node.getRoleName(), repr(node.name))
    sys.exit(1)

status = find(frame, pyatspi.ROLE_STATUS_BAR)
opening = " インストール先がよろしければ、ＯＫ ボタンを押して下さい。"
check(status is not None and status.name == opening, "the status line is a status bar named with its caption")
if status is not None:
    text = status.queryText()
    check(text.getText(0, text.characterCount) == opening, "the status bar's text is its caption")

edit = find(frame, pyatspi.ROLE_TEXT)
label = find(frame, pyatspi.ROLE_LABEL, "インストール先フォルダ ")
check(edit is not None and edit.name == "インストール先フォルダ ", "the destination box is named by its label")
if edit is not None and label is not None:
    targets = [r.getTarget(i) for r in edit.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
               for i in range(r.getNTargets())]
    check(label in targets, "the destination box is labelled by 'インストール先フォルダ '")
    targets = [r.getTarget(i) for r in label.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABEL_FOR
               for i in range(r.getNTargets())]
    check(edit in targets, "the label is the label for the destination box")

browse = find(frame, pyatspi.ROLE_PUSH_BUTTON, "参照")
check(browse is not None and browse.description == "フォルダを選択して下さい。",
      "the browse button is '参照', described by the browser's title")
image = find(frame, pyatspi.ROLE_IMAGE)
check(image is not None and image.name == "ようこそ画像", "the picture is an image named 'ようこそ画像'")
# The toolkit's bridge offers no image interface; the description is the
# accessible's own.
if image is not None:
    check(image.description == "曜日ごとに替わる Corvalen の画像", "the picture describes itself")
ok = find(frame, pyatspi.ROLE_PUSH_BUTTON, "OK")
check(ok is not None and find(frame, pyatspi.ROLE_PUSH_BUTTON, "Cancel") is not None, "OK and Cancel are buttons")
if failures:
    sys.exit(1)

# The installation, by assistive technology alone.
press(ok)
answered = 0
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    try:
        os.kill(setup_pid, 0)
    except ProcessLookupError:
        break
    box = None
    try:
        box = open_box(app)
    except GLib.GError:
        pass
    if box is None:
        time.sleep(0.2)
        continue
    texts = [n.name for n in walk(box) if n.getRole() == pyatspi.ROLE_LABEL and n.name]
    questions.append(" ".join(texts))
    wanted = "いいえ" if any("リードミー" in t for t in texts) else None
    buttons = [n for n in walk(box) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    answer = next((b for b in buttons if wanted and b.name.startswith(wanted)), None)
    answer = answer or next((b for b in buttons if b.name.startswith("はい")), None) or buttons[0]
    print("box:", questions[-1], "->", answer.name, flush=True)
    press(answer)
    answered += 1
    # Until this box has gone.
    wait_for(lambda: None if box.getState().contains(pyatspi.STATE_SHOWING) else True, 10)

check(answered >= 4, "every box was read and answered (%d)" % answered)
print("heard:", heard, flush=True)
for expected in ("プログラムをインストールするフォルダを調べています。",
                 "プログラムファイルをコピーしています。==> Corvan.exe",
                 "デスクトップにショートカットを作成しています。",
                 "Corvalen のセットアップは、完了しました。"):
    check(expected in heard, "announced: " + expected)
check(any(t.endswith(".spi") for t in heard), "each file copied is announced, the plug-ins too")
check(renamed == len(heard), "each new text is also the status bar's new name (%d, %d)" % (renamed, len(heard)))
sys.exit(1 if failures else 0)

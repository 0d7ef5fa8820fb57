#!/usr/bin/env bash
# The setup window and its boxes under a real X window manager (openbox on a
# virtual display), as a user meets them:
#  - the window asks for a title bar without buttons or window menu (window
#    managers that honour the Motif decoration hints draw none) and opens
#    maximised;
#  - restored, it takes the size and place the window manager chooses, with
#    its whole frame, title bar included, on the screen;
#  - a message box sits in the middle of the screen with its frame.
#   window_manager_test.sh DIST WM_REQUEST [SHOT_DIR]
# With SHOT_DIR, the pictures of the restored window and of the box are kept.
set -euo pipefail
dist=$(realpath "$1")
wm_request=$(realpath "$2")
shots=${3:-}
for tool in Xvfb openbox xprop xwininfo xdotool import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d /tmp/corvalen-wm.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/processes.sh"

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 -u "$fd" display_number || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$display_number
# The window manager's own defaults, whatever the machine's user configured.
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

# A window mapped before the window manager runs is never managed.
wm_ready() { xwininfo -root -children 2>/dev/null | grep -q '"Openbox"'; }
wait_for 20 wm_ready || { cat "$work/openbox.log"; echo "FAIL: the window manager did not start"; exit 1; }

lang=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then lang=ja_JP.UTF-8; fi
mkdir -p "$work/root" "$work/Desktop"
(cd "$dist" && exec env LC_ALL="$lang" LANG="$lang" WINEPREFIX="$work/root" XDG_DESKTOP_DIR="$work/Desktop" \
  XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb ./Setup) >"$work/setup.log" 2>&1 &
setup_pid=$!
pids+=("$setup_pid")

window=
setup_shown() {
  kill -0 "$setup_pid" 2>/dev/null || { cat "$work/setup.log"; echo "FAIL: Setup ended"; exit 1; }
  window=$(xdotool search --onlyvisible --class '^Setup$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
maximised() { xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ'; }
# The toolkit sets the maximised state itself before the window is mapped;
# the window manager has taken the window over once it set WM_STATE.
managed() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }
wait_for 60 setup_shown || { echo "FAIL: no Setup window"; exit 1; }
wait_for 10 managed "$window" || { echo "FAIL: the window manager did not take the window"; exit 1; }
wait_for 10 maximised || { xprop -id "$window"; echo "FAIL: the window did not open maximised"; exit 1; }

read -r sw sh < <(xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')

# Decorations: border, resize handles and title only (no window menu, no
# minimise or maximise button); functions: move, resize and close (the
# window manager's close request still ends the program).
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
grep -q '= 0x3, 0x26, 0xe, 0x0, 0x0$' <<<"$hints" || { echo "$hints"; echo "FAIL: the title bar hints changed"; exit 1; }

# Maximised, the frame fills the screen (no panel on this display).
read -r left top right bottom < <("$wm_request" frame "$window")
echo "window_manager: maximised frame $left $top $right $bottom"
[ "$left $top $right $bottom" = "0 0 $sw $sh" ] || { echo "FAIL: the maximised window does not fill the screen"; exit 1; }

# Restored, the window manager chooses size and place; the whole frame, title
# bar included, stays on the screen.
# Asked again if nothing happened: under load openbox sometimes did not act on
# the first request (no trace of it in its log; the cause is not known).
restored=no
for _ in 1 2 3 4 5; do
  "$wm_request" restore "$window"
  if wait_for 2 eval '! maximised'; then restored=yes; break; fi
done
[ "$restored" = yes ] || {
  xprop -id "$window" _NET_WM_STATE WM_STATE _NET_WM_ALLOWED_ACTIONS; tail -n 20 "$work/openbox.log" "$work/setup.log"
  echo "FAIL: the window did not leave the maximised state"; exit 1
}
sleep 1  # the window manager places the restored frame, the window paints
read -r left top right bottom < <("$wm_request" frame "$window")
echo "window_manager: restored frame $left $top $right $bottom"
if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ "$right" -gt "$sw" ] || [ "$bottom" -gt "$sh" ]; then
  echo "FAIL: the restored window's frame leaves the screen"; exit 1
fi
if [ $(( right - left )) -ge "$sw" ] && [ $(( bottom - top )) -ge "$sh" ]; then
  echo "FAIL: the restored window still covers the whole screen"; exit 1
fi
[ -z "$shots" ] || import -window root "$shots/window-restored.png"

# OK (it has the focus) on a destination that does not exist yet: the
# creation question comes. Its frame has the same room on either side.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key --clearmodifiers Return
box=
question_shown() {
  box=$(xdotool search --onlyvisible --name '^確認$' 2>/dev/null | head -n 1)
  [ -n "$box" ]
}
wait_for 30 question_shown || { cat "$work/setup.log"; echo "FAIL: the creation question did not come"; exit 1; }
wait_for 10 managed "$box" || { echo "FAIL: the window manager did not take the box"; exit 1; }
sleep 1  # the box is centred again once the window manager has framed it
read -r left top right bottom < <("$wm_request" frame "$box")
echo "window_manager: box frame $left $top $right $bottom on $sw x $sh"
dx=$(( left - (sw - right) )); dy=$(( top - (sh - bottom) ))
if [ "${dx#-}" -gt 1 ] || [ "${dy#-}" -gt 1 ]; then
  echo "FAIL: the box's frame is off the centre by $dx, $dy"; exit 1
fi
[ -z "$shots" ] || import -window root "$shots/box-centred.png"
echo "window_manager: hints, restored place and centred box as expected"

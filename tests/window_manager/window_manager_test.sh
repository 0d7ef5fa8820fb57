#!/usr/bin/env bash
# The setup window and its boxes under a real X window manager on a virtual
# display, as a user meets them:
#  - the window asks for a title bar without buttons or window menu and for
#    moving and resizing only (no minimise, maximise or close function), and
#    opens maximised;
#  - under openbox: restored, it takes the size and place the window manager
#    chooses, with its whole frame, title bar included, on the screen; a
#    message box sits in the middle of the screen with its frame;
#  - under fluxbox, which publishes what it allows from those functions: no
#    minimise and no close among the window's allowed actions;
#  - under both, the window manager's close request ends the program with 0.
#   window_manager_test.sh DIST WM_REQUEST openbox|fluxbox [SHOT_DIR]
# With SHOT_DIR, the pictures of the restored window and of the box (openbox)
# or of the maximised window (fluxbox) are kept.
set -euo pipefail
dist=$(realpath "$1")
wm_request=$(realpath "$2")
wm=$3
shots=${4:-}
case "$wm" in
  openbox) wm_name=Openbox ;;
  fluxbox) wm_name=Fluxbox ;;
  *) echo "FAIL: unknown window manager '$wm'"; exit 1 ;;
esac
for tool in Xvfb "$wm" xprop xwininfo xdotool import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d /tmp/corvalen-wm.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/processes.sh"

start_xvfb
# The window manager's own defaults, whatever the machine's user configured.
if [ "$wm" = openbox ]; then
  XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/wm.log" 2>&1 &
else
  # A throw-away home: no tool bar (a maximised window fills the screen) and
  # no wallpaper, whose setter would start a program of its own.
  mkdir -p "$work/home/.fluxbox"
  printf 'background: none\n' >"$work/home/.fluxbox/overlay"
  printf '%s\n' 'session.screen0.toolbar.visible: false' 'session.styleOverlay: ~/.fluxbox/overlay' \
    >"$work/home/.fluxbox/init"
  HOME=$work/home fluxbox >"$work/wm.log" 2>&1 &
fi
pids+=($!)

# A window mapped before the window manager runs is never managed.
wm_ready() { xwininfo -root -children 2>/dev/null | grep -q "\"$wm_name\""; }
wait_for 20 wm_ready || {
  cat "$work/xvfb.log" "$work/wm.log"; kill -0 "$xvfb_pid" 2>/dev/null || echo "(Xvfb has ended)"
  echo "FAIL: the window manager did not start on $DISPLAY"; exit 1
}

lang=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then lang=ja_JP.UTF-8; fi
mkdir -p "$work/root" "$work/Desktop"

setup_pid=
window=
setup_shown() {
  kill -0 "$setup_pid" 2>/dev/null || { cat "$work/setup.log"; echo "FAIL: Setup ended"; exit 1; }
  window=$(xdotool search --onlyvisible --class '^Setup$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
# Both directions, in whichever order the window manager lists them.
maximised() {
  local state
  state=$(xprop -id "$window" _NET_WM_STATE)
  grep -q '_NET_WM_STATE_MAXIMIZED_VERT\b' <<<"$state" && grep -q '_NET_WM_STATE_MAXIMIZED_HORZ\b' <<<"$state"
}
# The toolkit sets the maximised state itself before the window is mapped;
# the window manager has taken the window over once it set WM_STATE.
managed() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }
# Starts Setup (in this shell, so that its id lands in `pids`) and waits until
# its window is managed and maximised.
start_setup() {
  (cd "$dist" && exec env LC_ALL="$lang" LANG="$lang" WINEPREFIX="$work/root" XDG_DESKTOP_DIR="$work/Desktop" \
    XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb ./Setup) >"$work/setup.log" 2>&1 &
  setup_pid=$!
  pids+=("$setup_pid")
  wait_for 60 setup_shown || { echo "FAIL: no Setup window"; exit 1; }
  wait_for 10 managed "$window" || { echo "FAIL: the window manager did not take the window"; exit 1; }
  wait_for 10 maximised || { xprop -id "$window"; echo "FAIL: the window did not open maximised"; exit 1; }
}
start_setup

read -r sw sh < <(xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}')

# Decorations: border, resize handles and title only (no window menu, no
# buttons); functions: move and resize only (no minimise, maximise or close).
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
grep -q '= 0x3, 0x6, 0xe, 0x0, 0x0$' <<<"$hints" || { echo "$hints"; echo "FAIL: the title bar hints changed"; exit 1; }

# Maximised, the frame fills the screen (no panel on this display).
read -r left top right bottom < <("$wm_request" frame "$window")
echo "window_manager: maximised frame $left $top $right $bottom"
[ "$left $top $right $bottom" = "0 0 $sw $sh" ] || { echo "FAIL: the maximised window does not fill the screen"; exit 1; }

# The window manager's close request (what its close action or a task bar
# sends) ends the program, and ends it well.
setup_ended() { ! kill -0 "$setup_pid" 2>/dev/null; }
closes_with_success() {
  setup_ended && { cat "$work/setup.log"; echo "FAIL: Setup ended before the close request"; exit 1; }
  "$wm_request" close "$window"
  wait_for 10 setup_ended || {
    xprop -id "$window" WM_STATE _NET_WM_STATE; xwininfo -id "$window" | grep 'Map State'
    tail -n 20 "$work/wm.log" "$work/setup.log"; echo "FAIL: the close request did not end Setup"; exit 1
  }
  local status=0
  wait "$setup_pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/setup.log"; echo "FAIL: Setup ended with $status on the close request"; exit 1; }
}

if [ "$wm" = fluxbox ]; then
  # fluxbox lists what the window's functions allow (maximising it offers to
  # any window without a maximum size, so those actions stay).
  actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
  echo "window_manager: $actions"
  grep -q '_NET_WM_ACTION_MOVE' <<<"$actions" || { echo "FAIL: no allowed actions published"; exit 1; }
  for action in _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_CLOSE; do
    if grep -q "$action\b" <<<"$actions"; then echo "FAIL: the window manager allows $action"; exit 1; fi
  done
  [ -z "$shots" ] || import -window root "$shots/window-fluxbox.png"
  closes_with_success
  echo "window_manager: fluxbox: hints, allowed actions and close request as expected"
  exit 0
fi

# Restored, the window manager chooses size and place; the whole frame, title
# bar included, stays on the screen.
"$wm_request" restore "$window"
wait_for 10 eval '! maximised' || {
  xprop -id "$window" _NET_WM_STATE WM_STATE _NET_WM_ALLOWED_ACTIONS; tail -n 20 "$work/wm.log" "$work/setup.log"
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

# No (Escape) ends the program by itself; a fresh one then shows that the
# window manager's close request ends it too.
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || xdotool windowfocus --sync "$box"
sleep 0.3
xdotool key --clearmodifiers Escape
wait_for 10 setup_ended || { echo "FAIL: Setup did not end on No to the creation question"; exit 1; }
start_setup
closes_with_success
echo "window_manager: openbox: hints, restored place, centred box and close request as expected"

#!/usr/bin/env bash
# Setup under a real Wayland compositor through the Wayland plug-ins of its
# run-time folder: weston's headless back end with its desktop shell, which
# draws no title bars for its clients, at output scale 1 and 2.
#  - The window is created and painted (its blue texts are in weston's own
#    screenshot), by the distribution's Wayland plug-in.
#  - The window and its first box carry Qt's own title bar: its buttons, in
#    the colour Qt draws them on a window without focus (weston's headless
#    back end has no input devices, so no window has focus), lie in the band
#    of 30 logical pixels above the window's face, and come with the box.
#    The same run with Qt's title bars switched off must find none, so the
#    measure tells the two apart. The box opens with OK, pressed over AT-SPI.
#  - No OpenGL driver is loaded into the process: the windows stay in shared
#    memory.
# The closing half runs the program's entry in the end-to-end tests'
# process, on the distribution's Qt and Wayland plug-in, where Cancel is
# pressed: it must close the window and return 0.
#   wayland_test.sh DIST E2E_TESTS [SHOT_DIR]   (SHOT_DIR keeps the screenshots)
set -euo pipefail
dist=$(realpath "$1")
e2e_tests=$2
shot_dir=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/corvalen-wayland.XXXXXX)
source "$here/../support/processes.sh"

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
start_accessibility_bus
# No panel, whose late start would otherwise decide whether the maximised
# window begins below it or under it; a plain background.
printf '[shell]\npanel-position=none\nbackground-color=0xff204060\n' >"$work/weston.ini"

# Qt's title bar buttons on a window without focus, and the face colour
# (Qt's palette) of the bar and of the box.
button_colour='190,190,190'
bar_colour='239,239,239'

# colour_pixels SHOT COLOUR [GEOMETRY]: how many pixels of exactly COLOUR.
colour_pixels() {
  convert "$1" ${3:+-crop "$3" +repage} -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# screenshot OUT: weston's output, as weston sees it, into OUT.
screenshot() {
  rm -rf "$work/shot" && mkdir "$work/shot"
  (cd "$work/shot" && weston-screenshooter >/dev/null 2>&1) || return 1
  local shot
  shot=$(ls "$work/shot"/*.png 2>/dev/null | head -n 1)
  [ -n "$shot" ] && mv "$shot" "$1"
}

# stop PID: ends a process this test started and forgets it.
stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  local kept=() pid
  for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  pids=("${kept[@]}")
}

# scene NAME SCALE [ENV...]: weston at SCALE (1024 x 768 logical pixels) with
# Setup on it, its window and then its first box shot. Sets window_buttons,
# box_buttons and leaves weston_pid running.
scene() {
  local name=$1 scale=$2
  shift 2
  local socket=corvalen-$name
  weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --scale="$scale" \
    --config="$work/weston.ini" --socket="$socket" --idle-time=0 --debug --shell=desktop-shell.so \
    >"$work/weston-$name.log" 2>&1 &
  weston_pid=$!
  pids+=("$weston_pid")
  wait_for 20 test -S "$XDG_RUNTIME_DIR/$socket" || { cat "$work/weston-$name.log"; echo "FAIL: weston did not start"; exit 1; }
  export WAYLAND_DISPLAY=$socket

  mkdir -p "$work/$name/root" "$work/$name/Desktop"
  (cd "$dist" && exec env QT_QPA_PLATFORM=wayland QT_DEBUG_PLUGINS=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    WINEPREFIX="$work/$name/root" XDG_DESKTOP_DIR="$work/$name/Desktop" "$@" ./Setup) >"$work/setup-$name.log" 2>&1 &
  local setup_pid=$!
  pids+=("$setup_pid")

  # Pure blue (0, 0, 255) is the colour of the window's large texts and of
  # nothing weston draws itself.
  local window=$work/$name-window.png painted=0
  for _ in $(seq 1 40); do
    sleep 0.5
    kill -0 "$setup_pid" 2>/dev/null || { cat "$work/setup-$name.log"; echo "FAIL: Setup ended under Wayland"; exit 1; }
    screenshot "$window" || continue
    painted=$(colour_pixels "$window" 0,0,255)
    [ "$painted" -gt $((500 * scale * scale)) ] && break
  done
  if [ "$painted" -le $((500 * scale * scale)) ]; then
    tail -n 30 "$work/setup-$name.log"
    echo "FAIL: no painted setup window in weston's output ($painted blue pixels, $name)"; exit 1
  fi
  # The plug-in that drew it is the distribution's own.
  grep -q "$dist/setup-runtime/plugins/platforms/libqwayland-generic.so" "$work/setup-$name.log" ||
    { grep -i wayland "$work/setup-$name.log" | head; echo "FAIL: the Wayland plug-in did not come from the distribution"; exit 1; }
  # The window is maximised: its title bar is the output's top band.
  window_buttons=$(colour_pixels "$window" "$button_colour" "$((1024 * scale))x$((30 * scale))+0+0")

  # The box: Qt's face colour over the window's own grows by the box's size.
  # (OK is pressed with the AT-SPI helpers of tests/support; -B: no byte code
  # written into the source tree.)
  PYTHONPATH="$here/../support" /usr/bin/python3 -B "$here/press_ok.py" "$setup_pid" || { tail -n 20 "$work/setup-$name.log"; exit 1; }
  end_accessibility_registry
  local box=$work/$name-box.png bar_before bar_now=0
  bar_before=$(colour_pixels "$window" "$bar_colour")
  for _ in $(seq 1 40); do
    screenshot "$box" && bar_now=$(colour_pixels "$box" "$bar_colour")
    [ "$bar_now" -gt $((bar_before + 10000 * scale * scale)) ] && break
    sleep 0.5
  done
  if [ -n "$shot_dir" ]; then mkdir -p "$shot_dir" && cp "$window" "$box" "$shot_dir/"; fi
  [ "$bar_now" -gt $((bar_before + 10000 * scale * scale)) ] ||
    { echo "FAIL: no box in weston's output ($name: $bar_before, then $bar_now pixels of its face)"; exit 1; }
  box_buttons=$(( $(colour_pixels "$box" "$button_colour") - $(colour_pixels "$window" "$button_colour") ))

  # Shared memory only: neither Mesa nor a graphics driver in the process.
  if grep -Ei 'mesa|_dri\.so|libgbm|libdrm' "/proc/$setup_pid/maps"; then
    echo "FAIL: an OpenGL driver was loaded into Setup ($name)"; exit 1
  fi
  stop "$setup_pid"
  echo "wayland: $name: $painted blue pixels; title bar buttons: window $window_buttons, box $box_buttons pixels"
}

# At least the buttons of one title bar: measured 81 and 88 pixels at scale
# 1, 361 and 672 at scale 2 (the box's caption is drawn in the same grey).
enough() { [ "$1" -ge $((40 * $2 * $2)) ]; }

scene plain 1 QT_WAYLAND_DISABLE_WINDOWDECORATION=1
stop "$weston_pid"
if enough "$window_buttons" 1 || enough "$box_buttons" 1; then
  echo "FAIL: title bar buttons found without title bars: the measure does not tell"; exit 1
fi
scene scale2 2
stop "$weston_pid"
enough "$window_buttons" 2 && enough "$box_buttons" 2 || { echo "FAIL: no title bar at scale 2"; exit 1; }
scene scale1 1
enough "$window_buttons" 1 && enough "$box_buttons" 1 || { echo "FAIL: no title bar at scale 1"; exit 1; }

# Closed with Cancel, the program ends with 0.
if ! env QT_QPA_PLATFORM=wayland QT_DEBUG_PLUGINS=1 LC_ALL=C.UTF-8 \
    LD_LIBRARY_PATH="$dist/setup-runtime/lib" QT_PLUGIN_PATH="$dist/setup-runtime/plugins" \
    "$e2e_tests" --gtest_filter='EndingEarlyTest.CancelAtOnceEndsWithoutAQuestion' >"$work/close.log" 2>&1; then
  grep -v '^qt\.' "$work/close.log" | tail -n 30
  echo "FAIL: closing the window under Wayland"; exit 1
fi
grep -q "\"$dist/setup-runtime/plugins/platforms/libqwayland-generic.so\" loaded library" "$work/close.log" ||
  { echo "FAIL: the closing run did not use the distribution's Wayland plug-in"; exit 1; }
grep -q '^\[  PASSED  \] 1 test' "$work/close.log" || { echo "FAIL: the closing run ran no test"; exit 1; }
echo "wayland: closed with Cancel, the entry returned 0"

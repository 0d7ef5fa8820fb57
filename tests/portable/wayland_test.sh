#!/usr/bin/env bash
# Setup under a real Wayland compositor, weston's headless back end, through
# the Wayland plug-in of its run-time folder: its window must be created and
# painted, as weston's own screenshot of its output shows (the window's blue
# texts are there). weston's headless back end has no input devices, so the
# closing half runs the program's entry in the end-to-end tests' process, on
# the distribution's Qt and Wayland plug-in, where Cancel is pressed: it must
# close the window and return 0.
#   wayland_test.sh DIST E2E_TESTS
set -euo pipefail
dist=$(realpath "$1")
e2e_tests=$2
work=$(mktemp -d /tmp/corvalen-wayland.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/processes.sh"

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=corvalen-wayland
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
  --socket="$socket" --idle-time=0 --debug --shell=desktop-shell.so >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$work/weston.log"; echo "FAIL: weston did not start"; exit 1; }
export WAYLAND_DISPLAY=$socket

mkdir -p "$work/root" "$work/Desktop"
(cd "$dist" && unset DISPLAY && exec env QT_QPA_PLATFORM=wayland QT_DEBUG_PLUGINS=1 \
  WINEPREFIX="$work/root" XDG_DESKTOP_DIR="$work/Desktop" ./Setup) >"$work/setup.log" 2>&1 &
setup_pid=$!
pids+=("$setup_pid")

# Pure blue (0, 0, 255) is the colour of the window's large texts and of
# nothing weston draws itself.
blue_pixels() {
  convert "$1" -fill black +opaque 'rgb(0,0,255)' -fill white -opaque 'rgb(0,0,255)' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
shots=$work/shots
mkdir -p "$shots"
painted=0
for _ in $(seq 1 40); do
  sleep 0.5
  kill -0 "$setup_pid" 2>/dev/null || { cat "$work/setup.log"; echo "FAIL: Setup ended under Wayland"; exit 1; }
  (cd "$shots" && weston-screenshooter >/dev/null 2>&1) || continue
  shot=$(ls -t "$shots"/*.png 2>/dev/null | head -n 1)
  [ -n "$shot" ] || continue
  painted=$(blue_pixels "$shot")
  [ "$painted" -gt 500 ] && break
done
if [ "$painted" -le 500 ]; then
  tail -n 30 "$work/setup.log"
  echo "FAIL: no painted setup window in weston's output ($painted blue pixels)"; exit 1
fi
# The plug-in that drew it is the distribution's own.
grep -q "$dist/setup-runtime/plugins/platforms/libqwayland-generic.so" "$work/setup.log" ||
  { grep -i wayland "$work/setup.log" | head; echo "FAIL: the Wayland plug-in did not come from the distribution"; exit 1; }
echo "wayland: Setup painted its window under weston ($painted blue pixels)"
kill "$setup_pid"
wait "$setup_pid" 2>/dev/null || true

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

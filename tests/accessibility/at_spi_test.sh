#!/usr/bin/env bash
# The setup window as assistive technology sees it: Setup from the sample
# distribution on a virtual display, under a D-Bus session and an
# accessibility bus of its own, read and driven through AT-SPI by
# at_spi_check.py, down to a finished installation.
#   at_spi_test.sh DIST
set -euo pipefail
dist=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/corvalen-atspi.XXXXXX)
source "$here/../support/processes.sh"

start_xvfb
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A session bus, and the accessibility bus that its launcher starts.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
wait_for 10 test -S "$work/bus" || { echo "FAIL: no session bus"; exit 1; }
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
launcher=$!
pids+=("$launcher")
# What the launcher starts (its bus, the registry) is ended by id too, after it.
a11y_children() { pgrep -P "$launcher" || true; }
wait_for 10 eval '[ -n "$(a11y_children)" ]' || { cat "$work/a11y.log"; echo "FAIL: no accessibility bus"; exit 1; }
for child in $(a11y_children); do pids+=("$child"); done

mkdir -p "$work/root" "$work/Desktop"
(cd "$dist" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8 \
  WINEPREFIX="$work/root" XDG_DESKTOP_DIR="$work/Desktop" ./Setup) >"$work/setup.log" 2>&1 &
setup=$!
pids+=("$setup")

if ! /usr/bin/python3 "$here/at_spi_check.py" "$setup"; then
  tail -n 20 "$work/setup.log"
  echo "FAIL: the setup window as assistive technology sees it"
  exit 1
fi
# The registry the bus started for the check is a grandchild: end it by id.
for bus in $(a11y_children); do for grandchild in $(pgrep -P "$bus" || true); do pids+=("$grandchild"); done; done
wait_for 20 eval "! kill -0 $setup 2>/dev/null" || { echo "FAIL: Setup did not end after the installation"; exit 1; }
wait "$setup" && status=0 || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: Setup ended with $status"; exit 1; }
[ -f "$work/root/drive_c/Program Files/Corvalen/Corvan.exe" ] || { echo "FAIL: nothing was installed"; exit 1; }
echo "at-spi: tree, label relation, status events and a whole installation by assistive technology"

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

start_accessibility_bus

mkdir -p "$work/root" "$work/Desktop"
(cd "$dist" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8 \
  WINEPREFIX="$work/root" XDG_DESKTOP_DIR="$work/Desktop" ./Setup) >"$work/setup.log" 2>&1 &
setup=$!
pids+=("$setup")

# The shared AT-SPI helpers are in tests/support; -B writes no byte code
# into the source tree.
if ! PYTHONPATH="$here/../support" /usr/bin/python3 -B "$here/at_spi_check.py" "$setup"; then
  tail -n 20 "$work/setup.log"
  echo "FAIL: the setup window as assistive technology sees it"
  exit 1
fi
end_accessibility_registry
wait_for 20 eval "! kill -0 $setup 2>/dev/null" || { echo "FAIL: Setup did not end after the installation"; exit 1; }
wait "$setup" && status=0 || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: Setup ended with $status"; exit 1; }
[ -f "$work/root/drive_c/Program Files/Corvalen/Corvan.exe" ] || { echo "FAIL: nothing was installed"; exit 1; }
echo "at-spi: tree, label relation, status events and a whole installation by assistive technology"

#!/usr/bin/env bash
# Builds the setup program if needed, assembles the sample distribution in
# build/dist/, gives the demo a fresh Windows-like root of its own under
# build/demo/ and starts build/dist/Setup on your display.
#
#   scripts/run.sh --windows   the Windows sample instead (build/dist-windows/):
#     Setup installs into a fresh Wine prefix of the demo's own,
#     build/demo-windows/prefix (made with wineboot, about 10 s and 1 GB), and
#     the installed viewer is then started there through Wine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

windows=0
if [ "${1:-}" = --windows ]; then windows=1; fi

bash scripts/install-deps.sh
bash scripts/ensure-locales.sh
cmake -S . -B build -G Ninja >/dev/null
if [ "$windows" = 1 ]; then
  cmake --build build -j"$(nproc)" --target Setup dist dist_windows
else
  cmake --build build -j"$(nproc)" --target Setup dist
fi

no_display() {
  [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]
}

if [ "$windows" = 1 ]; then
  if no_display; then
    cat <<MSG
The Windows sample is built: build/dist-windows/.
This machine has no display. To run it on a virtual one:
  xvfb-run -s "-screen 0 1024x768x24" scripts/run.sh --windows
MSG
    exit 0
  fi
  demo="$here/build/demo-windows"
  rm -rf "$demo"
  # A home of the demo's own: Wine links the prefix's desktop and user
  # folders into it, so nothing lands in yours.
  mkdir -p "$demo/home/Desktop"
  export HOME="$demo/home"
  export WINEPREFIX="$demo/prefix"
  export WINEDEBUG=-all
  # No offer to install Mono or Gecko, no menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LC_ALL="${DEMO_LOCALE:-ja_JP.UTF-8}"
  echo "Making the demo's Wine prefix in $WINEPREFIX ..."
  wineboot -i
  wineserver -w
  (cd build/dist-windows && ./Setup)
  viewer="$WINEPREFIX/drive_c/Program Files/Corvalen/Corvan.exe"
  if [ -f "$viewer" ]; then
    echo "Starting the installed viewer in the demo's prefix."
    wine "C:\\Program Files\\Corvalen\\Corvan.exe" || true
  fi
  # Whatever still runs in the demo's prefix ends with the demo.
  wineserver -k || true
  exit 0
fi

demo="$here/build/demo"
rm -rf "$demo"
mkdir -p "$demo/Desktop"
# The platform creates a fresh root in the missing folder on start.
export WINEPREFIX="$demo/root"
export XDG_DESKTOP_DIR="$demo/Desktop"
# The picture of the day shows only where the weekday's name is Japanese.
export LC_ALL="${DEMO_LOCALE:-ja_JP.UTF-8}"
# The launcher's icon goes to the demo's own data folder, not to your home.
export XDG_DATA_HOME="$demo/data"

if no_display; then
  cat <<MSG
The setup program is built: build/dist/Setup.
This machine has no display. To run it on a virtual one:
  xvfb-run -s "-screen 0 1024x768x24" scripts/run.sh
MSG
  exit 0
fi

cd build/dist
exec ./Setup

#!/usr/bin/env bash
# The distribution on a bare target: a minimal Debian root (scripts/make-bare-root.sh:
# no Qt, no Japanese fonts, no codecs) gets a copy of the distribution folder,
# and Setup runs inside it (its own mount and process namespaces, chroot) on a
# virtual X display of this machine. Checks that the window shows the same
# picture (Japanese texts, picture of the day) as the same distribution on
# this machine, which has Qt and the fonts installed, then installs by
# keyboard alone and reads the shortcut back with lnkinfo. Needs root.
#   bare_target_test.sh DIST BARE_ROOT SOURCE_DIR
set -euo pipefail
dist=$(realpath "$1")
root=$(realpath -m "$2")
source_dir=$(realpath "$3")
started=$(date +%s)

bash "$source_dir/scripts/make-bare-root.sh" "$root"
echo "bare_target: root ready after $(( $(date +%s) - started )) s"

# The root really is bare.
for absent in 'libQt6*' 'libjpeg*' 'libturbojpeg*' 'libgif*' 'libstdc++*'; do
  if compgen -G "$root/usr/lib/x86_64-linux-gnu/$absent" >/dev/null; then
    echo "FAIL: the bare root has $absent"; exit 1
  fi
done
if find "$root/usr/share/fonts" -iname '*ipa*' 2>/dev/null | grep -q .; then
  echo "FAIL: the bare root has Japanese fonts"; exit 1
fi

work=$(mktemp -d "$root/tmp/corvalen-bare.XXXXXX")
inside=/tmp/$(basename "$work")
source "$(dirname "${BASH_SOURCE[0]}")/../support/processes.sh"

# A virtual display and a window manager (it gives windows focus and size).
start_xvfb
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# gone ID: that window is no longer shown (the next box may already be).
gone() { ! xdotool search --onlyvisible --name "$question" 2>/dev/null | grep -qx "$1"; }
setup_shown() { xdotool search --onlyvisible --class '^Setup$' >/dev/null 2>&1; }
# press TITLE KEY: gives the window of that title the focus, then the key;
# the window's id is left in $pressed.
pressed=
press() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" | head -n 1)
  [ -n "$id" ] || return 1
  pressed=$id
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
  sleep 0.3  # let the box take the focus before the key
  xdotool key --clearmodifiers "$2"
}
no_window() { xwininfo -root -tree | grep -v '^$' | head -n 20; }

# A window mapped before the window manager runs is never managed.
wm_ready() { xwininfo -root -children 2>/dev/null | grep -q '"Openbox"'; }
wait_for 20 wm_ready || { echo "FAIL: the window manager did not start"; exit 1; }

export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8

# The window as this machine shows it (Qt and the fonts installed here).
mkdir -p "$work/host-root" "$work/host-desktop"
(cd "$dist" && exec env WINEPREFIX="$work/host-root" XDG_DESKTOP_DIR="$work/host-desktop" \
  QT_QPA_PLATFORM=xcb ./Setup) >"$work/host.log" 2>&1 &
host_pid=$!
pids+=("$host_pid")
wait_for 60 setup_shown || { cat "$work/host.log"; no_window; echo "FAIL: no window on this machine"; exit 1; }
sleep 3
import -window root "$work/host.png"
kill "$host_pid"; wait "$host_pid" 2>/dev/null || true
wait_for 10 eval '! setup_shown' || true

# The same distribution in the bare root.
cp -a "$dist" "$work/dist"
mkdir -p "$work/Desktop"
bare_start=$(date +%s)
unshare --mount --pid --fork --kill-child bash -c '
  set -e
  root=$1 inside=$2
  mount --rbind /dev "$root/dev"
  mount -t proc proc "$root/proc"
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  exec chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME="$inside" DISPLAY="$DISPLAY" \
    LANG="$LANG" LC_ALL="$LC_ALL" QT_QPA_PLATFORM=xcb \
    WINEPREFIX="$inside/root" XDG_DESKTOP_DIR="$inside/Desktop" XDG_RUNTIME_DIR="$inside" \
    /bin/sh -c "cd $inside/dist && exec ./Setup"
' bare "$root" "$inside" >"$work/bare.log" 2>&1 &
bare_pid=$!
pids+=("$bare_pid")
wait_for 60 setup_shown || { cat "$work/bare.log"; no_window; echo "FAIL: no window in the bare root"; exit 1; }
sleep 3
import -window root "$work/bare.png"
echo "bare_target: window shown after $(( $(date +%s) - bare_start )) s"

# The same texts in the same fonts, the same picture: a few pixels may differ
# (the text cursor blinks); missing glyphs or a missing picture differ by
# thousands.
differing=$(compare -metric AE -fuzz 10% "$work/host.png" "$work/bare.png" "$work/diff.png" 2>&1 || true)
echo "bare_target: $differing pixels differ from the window on this machine"
if ! [[ $differing =~ ^[0-9]+$ ]] || [ "$differing" -gt 400 ]; then
  mkdir -p "$root.failed" && cp "$work"/*.png "$root.failed/"
  echo "FAIL: the window in the bare root looks different (pictures in $root.failed)"; exit 1
fi

# The picture of the day is there: today's picture is mostly its background
# colour, which nothing else in the window has.
picture=$dist/Image$(date +%w).jpg
background=$(convert "$picture" -format %c histogram:info:- | sort -rn | awk 'NR == 1' | grep -o '#[0-9A-Fa-f]\{6\}')
shown=$(convert "$work/bare.png" -fuzz 6% -fill black +opaque "$background" -fill white -opaque "$background" \
  -format '%[fx:round(mean*w*h)]' info:)
echo "bare_target: $shown pixels of the picture's background $background"
[ "$shown" -gt 2000 ] || { echo "FAIL: the picture of the day is not shown"; exit 1; }

# A whole installation by keyboard: OK has the focus; Enter answers Yes
# (the default) to creating the folder and to the shortcut, Escape answers No
# to the read-me, Enter closes the completion message.
question='^確認$'
press '^ $' Return
for answer in Return Return Escape; do
  wait_for 30 visible "$question" || { cat "$work/bare.log"; echo "FAIL: a question did not come"; exit 1; }
  press "$question" "$answer"
  wait_for 10 gone "$pressed" || { echo "FAIL: the question did not close on $answer"; exit 1; }
done
wait_for 30 visible '^Setup$' || { echo "FAIL: the completion message did not come"; exit 1; }
press '^Setup$' Return
status=0
wait_for 30 eval '! kill -0 "$bare_pid" 2>/dev/null' || { echo "FAIL: Setup did not end"; exit 1; }
wait "$bare_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/bare.log"; echo "FAIL: Setup ended with $status"; exit 1; }

installed="$work/root/drive_c/Program Files/Corvalen"
for f in Corvan.exe Readme.txt Image0.jpg System/ImgCom3.dll System/GifView.spi; do
  [ -f "$installed/$f" ] || { echo "FAIL: $f was not installed"; exit 1; }
done
[ ! -e "$installed/setup-runtime" ] && [ ! -e "$installed/System/setup-runtime" ] ||
  { echo "FAIL: the run-time folder was installed"; exit 1; }
link=$(find "$work/Desktop" -name '*.lnk' | head -n 1)
[ -n "$link" ] || { echo "FAIL: no shortcut on the desktop"; exit 1; }
info=$(lnkinfo "$link")
grep -q 'Local path.*C:\\Program Files\\Corvalen\\Corvan.exe' <<<"$info" ||
  { echo "$info"; echo "FAIL: the shortcut does not point at the installed viewer"; exit 1; }
echo "bare_target: installed by keyboard, shortcut read back; $(( $(date +%s) - started )) s in all"

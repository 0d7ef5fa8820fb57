#!/usr/bin/env bash
# The Windows sample end to end, as a user meets it: build/dist-windows/Setup
# installs into the run's Wine prefix on a virtual display, driven by the
# keyboard (OK, Yes to the folder, Yes to the shortcut, No to the read-me,
# OK); then the launcher beside the shortcut is run as a desktop runs it,
# which starts the installed viewer in that prefix, and the picture the
# viewer reports is looked for on the screen.
#   sample_install_test.sh WINE_DIR DIST_WINDOWS [SHOT_FILE]
# With SHOT_FILE, the screen with the viewer on it is kept there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh" "$1"
dist=$(realpath "$2")
shot=${3:-}
for tool in Xvfb openbox xdotool xwininfo import convert compare cmp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: no prefix in $WINEPREFIX (the windows_prefix test makes it)"; exit 1; }
# A server that an earlier test left lingering in the prefix keeps that
# test's desktop, on a display that is gone by now: it ends first, so the
# prefix's programs here all meet the one that Setup's picture host starts.
timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true

work=$(mktemp -d /tmp/corvalen-winsample.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/processes.sh"
# Everything that runs in the prefix ends with the test, ours by its id first.
viewer_pid=
end_all() {
  [ -z "$viewer_pid" ] || kill "$viewer_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  cleanup
}
trap end_all EXIT

start_xvfb
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/wm.log" 2>&1 &
pids+=($!)
wm_ready() { xwininfo -root -children 2>/dev/null | grep -q '"Openbox"'; }
wait_for 20 wm_ready || { cat "$work/wm.log"; echo "FAIL: the window manager did not start"; exit 1; }

lang=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then lang=ja_JP.UTF-8; fi
dest="$WINEPREFIX/drive_c/Program Files/Corvalen"
[ ! -e "$dest" ] || { echo "FAIL: $dest is there before the installation"; exit 1; }

(cd "$dist" && exec env LC_ALL="$lang" LANG="$lang" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb ./Setup) \
  >"$work/setup.log" 2>&1 &
setup_pid=$!
pids+=("$setup_pid")

# Window ids by what they are: the setup window (the first to show),
# a question (確認) and the plain message (Setup).
window_named() {  # window_named PATTERN: the first visible one whose title matches
  local id
  for id in $(xdotool search --onlyvisible --class '^Setup$' 2>/dev/null); do
    if xdotool getwindowname "$id" 2>/dev/null | grep -qE "$1"; then
      echo "$id"
      return
    fi
  done
}
seen=
# new_window PATTERN: waits for a window of that name other than the last one
# answered, and sets `seen` to it.
new_window() {
  local id
  id=$(window_named "$1")
  [ -n "$id" ] && [ "$id" != "$last" ] && seen=$id
}
press() {  # press WINDOW KEY
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
  sleep 0.3  # the window manager hands the focus on
  xdotool key --clearmodifiers "$2"
}
last=
wait_for 60 new_window '.*' || { cat "$work/setup.log"; echo "FAIL: no setup window"; exit 1; }
main=$seen
press "$main" Return
for answer in "確認 Return" "確認 Return" "確認 Escape" "Setup Return"; do
  read -r title key <<<"$answer"
  wait_for 30 new_window "^$title\$" || { cat "$work/setup.log"; echo "FAIL: no box '$title' came"; exit 1; }
  last=$seen
  press "$seen" "$key"
done
setup_ended() { ! kill -0 "$setup_pid" 2>/dev/null; }
wait_for 30 setup_ended || { echo "FAIL: Setup did not end after the completion message"; exit 1; }
status=0
wait "$setup_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/setup.log"; echo "FAIL: Setup ended with $status"; exit 1; }
# Setup showed its picture through the host's Windows twin in this prefix;
# the Wine server that started for it outlives Setup by a few seconds, and
# the viewer below, started at once, simply meets it.

# The Windows product, byte for byte, where the prefix's programs live, and
# the shortcut on the prefix's desktop.
for name in Corvan.exe Image0.jpg Image6.jpg Readme.txt System/ImgCom3.dll System/ImgFile3.dll \
            System/ImgDsp3.dll System/ImgTiff3.dll System/GifView.spi; do
  cmp "$dist/$(basename "$name")" "$dest/$name" || { echo "FAIL: $name not installed as the distribution has it"; exit 1; }
done
[ -f "$HOME/Desktop/Corvalen Version 2.20.lnk" ] || { ls -la "$HOME/Desktop"; echo "FAIL: no shortcut on the desktop"; exit 1; }
echo "sample_install: installed into $dest"

# The launcher beside the shortcut starts the installed viewer in the prefix:
# its Exec is run as a desktop runs it, in its Path, without the prefix in the
# environment (the launcher must name it).
launcher="$HOME/Desktop/Corvalen Version 2.20.desktop"
[ -x "$launcher" ] || { ls -la "$HOME/Desktop"; echo "FAIL: no executable launcher beside the shortcut"; exit 1; }
desktop-file-validate "$launcher" || { cat "$launcher"; echo "FAIL: the launcher is not a valid desktop entry"; exit 1; }
mapfile -d '' words < <(python3 "$(dirname "${BASH_SOURCE[0]}")/../support/desktop_exec.py" "$launcher")
[ "${#words[@]}" -ge 2 ] || { cat "$launcher"; echo "FAIL: the launcher's Exec could not be read"; exit 1; }
run_in=${words[-1]}
unset 'words[-1]'
[[ " ${words[*]} " == *" WINEPREFIX=$WINEPREFIX "* ]] ||
  { printf '%s\n' "${words[@]}"; echo "FAIL: the launcher does not name the installation's prefix"; exit 1; }
echo "sample_install: the launcher runs: ${words[*]} (in ${run_in:-the current folder})"
(cd "${run_in:-.}" && exec env -u WINEPREFIX "${words[@]}") >"$work/viewer.log" 2>"$work/viewer.err" &
viewer_pid=$!
pids+=("$viewer_pid")
report=
reported() {
  kill -0 "$viewer_pid" 2>/dev/null || { cat "$work/viewer.log" "$work/viewer.err"; echo "FAIL: the viewer ended"; exit 1; }
  report=$(grep -m1 '^Corvan.exe: ' "$work/viewer.log" || true)
  [ -n "$report" ]
}
wait_for 120 reported || { cat "$work/viewer.err"; echo "FAIL: the viewer said nothing"; exit 1; }
echo "sample_install: $report"
read -r picture size at_x at_y < <(sed -n 's/^Corvan.exe: shown \(Image[0-6]\.jpg\) \([0-9]*x[0-9]*\) at \(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\)\r\{0,1\}$/\1 \2 \3 \4/p' <<<"$report")
[ -n "${picture:-}" ] || { echo "FAIL: the viewer did not show the picture of the day"; exit 1; }
[ "$size" = "$(identify -format '%wx%h' "$dest/$picture")" ] || { echo "FAIL: shown at $size, not at the picture's size"; exit 1; }

# On the screen, where the viewer says: the installed picture.
error=
on_screen() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${size}+${at_x}+${at_y}" +repage "$work/shown.ppm"
  error=$(compare -metric RMSE "$work/shown.ppm" "$dest/$picture" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')
  awk -v e="$error" 'BEGIN { exit !(e != "" && e <= 0.02) }'
}
wait_for 30 on_screen || { echo "FAIL: the picture is not on the screen (RMSE $error)"; exit 1; }
echo "sample_install: $picture on the screen at $at_x,$at_y (RMSE $error)"
[ -z "$shot" ] || cp "$work/screen.png" "$shot"
echo "sample_install: installed by keyboard into the prefix; the viewer runs there and shows the picture"

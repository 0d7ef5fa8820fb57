# Sourced by the test scripts that start programs, once `work` names their
# work folder: every process whose id a test adds to `pids` is ended and
# reaped, and the work folder removed, however the test exits.
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A program that hangs on its way out (fluxbox sometimes does when its
  # display goes at the same time) is killed after 5 s.
  for pid in "${pids[@]}"; do
    wait_for 5 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: tries COMMAND every 0.2 s.
wait_for() {
  local tries=$(( $1 * 5 )); shift
  for _ in $(seq 1 "$tries"); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  return 1
}

# start_xvfb: a virtual 1024 x 768 display, logged to $work/xvfb.log; sets
# DISPLAY and xvfb_pid. Runs in the calling shell, so that the id lands in
# `pids`.
start_xvfb() {
  local fd display_number
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  read -r -t 20 -u "$fd" display_number || { echo "FAIL: Xvfb did not start"; exit 1; }
  exec {fd}<&-
  export DISPLAY=:$display_number
}

# start_accessibility_bus: a D-Bus session of its own in $work and the
# accessibility bus that AT-SPI's launcher starts for it, so that a program
# can be read and driven over AT-SPI; sets DBUS_SESSION_BUS_ADDRESS and
# a11y_launcher. Runs in the calling shell, so that the ids land in `pids`.
start_accessibility_bus() {
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/dbus.log" 2>&1 &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
  wait_for 10 test -S "$work/bus" || { echo "FAIL: no session bus"; exit 1; }
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
  a11y_launcher=$!
  pids+=("$a11y_launcher")
  # What the launcher starts (its bus, the registry) is ended by id too, after it.
  wait_for 10 eval '[ -n "$(a11y_children)" ]' || { cat "$work/a11y.log"; echo "FAIL: no accessibility bus"; exit 1; }
  local child
  for child in $(a11y_children); do pids+=("$child"); done
}
a11y_children() { pgrep -P "$a11y_launcher" || true; }

# end_accessibility_registry: the registry that the accessibility bus starts
# for the first reader is a grandchild of the launcher: ended by id too.
end_accessibility_registry() {
  local bus grandchild
  for bus in $(a11y_children); do for grandchild in $(pgrep -P "$bus" || true); do pids+=("$grandchild"); done; done
}

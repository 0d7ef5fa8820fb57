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
